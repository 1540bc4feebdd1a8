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

namespace {

// The box's login prompt: "login:" at the end of the line, a blank or CR after it allowed.
bool isLoginPrompt(QByteArray line)
{
    while (line.endsWith(' ') || line.endsWith('\r'))
        line.chop(1);
    return line.endsWith("login:");
}

} // namespace

QList<AutoLogin::Answer> AutoLogin::inspect(const QByteArray& chunk)
{
    QList<Answer> answers;
    if (finished())
        return answers;
    for (const QByteArray& line : chunkLines(chunk)) {
        if (m_step == Step::AwaitLogin && line.contains("login")) {
            answers << Answer::UserName;
            m_step = Step::AwaitPassword;
        } else if (m_step == Step::AwaitPrompt && isLoginPrompt(line)) {
            m_step = Step::Refused;
            answers << Answer::Refused;
            return answers;
        }
        if (line.contains("Password") && m_step == Step::AwaitPassword) {
            answers << Answer::Password;
            m_step = Step::AwaitPrompt;
            m_echoMayFollow = true;
        }
        if (line.contains("~ >")) {
            answers << Answer::StartFolder;
            m_step = Step::Done;
            return answers;
        }
    }
    return answers;
}

QByteArray AutoLogin::withoutPasswordEcho(const QByteArray& chunk, const QByteArray& password)
{
    if (!m_echoMayFollow || chunk.isEmpty())
        return chunk;
    m_echoMayFollow = false;
    if (password.isEmpty() || !chunk.startsWith(password))
        return chunk;
    const QByteArray rest = chunk.mid(password.size());
    return rest.startsWith('\r') || rest.startsWith('\n') ? rest : chunk;
}

} // namespace tk
