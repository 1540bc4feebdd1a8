#pragma once
// The terminal's own login: it answers the box's login dialogue once, with the user name
// and password of the main window, and then changes to the start folder.
//
// Each received chunk is looked at before the screen shows it, line by line (lines end
// at LF and are not carried over to the next chunk):
//   a line holding "login"     first time: answer the user name; after that the box asks
//                              again, which means it refused: the login stops
//   a line holding "Password"  right after the user name: answer the password, once
//   a line holding "~ >"       the shell's prompt: change to the start folder; done
// Once done or refused, received data is no longer looked at.
#include <QByteArray>
#include <QList>

namespace tk {

class AutoLogin {
public:
    enum class Answer { UserName, Password, StartFolder, Refused };
    enum class Step { AwaitLogin, AwaitPassword, AwaitPrompt, Done, Refused };

    QList<Answer> inspect(const QByteArray& chunk);

    // The chunk without the echo of the password, between its answer and the prompt: the
    // box's login prints "Password:" before it turns its echo off, so a password answered at
    // once may come back. Other chunks stay as they are.
    QByteArray withoutPasswordEcho(const QByteArray& chunk, const QByteArray& password) const;

    Step step() const { return m_step; }
    // The prompt was answered, or the login was refused.
    bool finished() const { return m_step == Step::Done || m_step == Step::Refused; }

private:
    Step m_step = Step::AwaitLogin;
};

// The lines of one chunk: split at LF, an LF right after an LF skipped, the text after
// the last LF (or the whole chunk) the last line; CR stays in the lines.
QList<QByteArray> chunkLines(const QByteArray& chunk);

} // namespace tk
