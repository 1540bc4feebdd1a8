#include "terminal/auto_login.h"

namespace tk {

QList<QByteArray> chunkLines(const QByteArray& chunk)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (chunk[i] != '\n')
            continue;
        if (i > 0 && chunk[i - 1] == '\n') {
            start = i + 1;
            continue;
        }
        lines << chunk.mid(start, i - start);
        start = i + 1;
    }
    if (start < chunk.size() || lines.isEmpty())
        lines << chunk.mid(start);
    return lines;
}

QList<AutoLogin::Answer> AutoLogin::inspect(const QByteArray& chunk)
{
    QList<Answer> answers;
    if (finished())
        return answers;
    for (const QByteArray& line : chunkLines(chunk)) {
        if (line.contains("login")) {
            if (m_step != Step::AwaitLogin) {
                m_step = Step::Refused;
                answers << Answer::Refused;
                return answers;
            }
            answers << Answer::UserName;
            m_step = Step::AwaitPassword;
        }
        if (line.contains("Password") && m_step == Step::AwaitPassword) {
            answers << Answer::Password;
            m_step = Step::AwaitPrompt;
        }
        if (line.contains("~ >")) {
            answers << Answer::StartFolder;
            m_step = Step::Done;
            return answers;
        }
    }
    return answers;
}

QByteArray AutoLogin::withoutPasswordEcho(const QByteArray& chunk, const QByteArray& password) const
{
    if (m_step != Step::AwaitPrompt || password.isEmpty())
        return chunk;
    return QByteArray(chunk).replace(password, QByteArray());
}

} // namespace tk
