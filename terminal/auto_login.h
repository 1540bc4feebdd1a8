#pragma once
// The terminal's own login: it answers the box's login dialogue once, with the user name
// and password of the main window, and then changes to the start folder.
//
// Each received chunk is looked at before the screen shows it, line by line (lines end
// at LF and are not carried over to the next chunk):
//   a line holding "login"     first time: answer the user name
//   a line holding "Password"  right after the user name: answer the password, once
//   a line holding "~ >"       the shell's prompt: change to the start folder; done
//   a line ending in "login:"  after the password: the box asks again (a blank or CR may
//                              follow), which means it refused: the login stops
// Lines holding "login" otherwise (the echo of a user name, a "Last login" banner) are
// no answer. Once done or refused, received data is no longer looked at.
#include <QByteArray>
#include <QList>

namespace tk {

class AutoLogin {
public:
    enum class Answer { UserName, Password, StartFolder, Refused };
    enum class Step { AwaitLogin, AwaitPassword, AwaitPrompt, Done, Refused };

    QList<Answer> inspect(const QByteArray& chunk);

    // The chunk without the echo of the password: the box's login prints "Password:" before
    // it turns its echo off, so a password answered at once may come back, as the first
    // line that arrives after it was sent. Only that line loses it, and only when it is the
    // password and nothing else (its line end stays); the first chunk after the password
    // decides, everything else is shown as it came.
    QByteArray withoutPasswordEcho(const QByteArray& chunk, const QByteArray& password);

    Step step() const { return m_step; }
    // The prompt was answered, or the login was refused.
    bool finished() const { return m_step == Step::Done || m_step == Step::Refused; }

private:
    Step m_step = Step::AwaitLogin;
    bool m_echoMayFollow = false; // the password was answered; nothing has arrived since
};

// The lines of one chunk: split at LF, an LF right after an LF skipped, the text after
// the last LF (or the whole chunk) the last line; CR stays in the lines.
QList<QByteArray> chunkLines(const QByteArray& chunk);

} // namespace tk
