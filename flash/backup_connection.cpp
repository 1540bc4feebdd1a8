#include "flash/backup_connection.h"

#include "flash/running_flasher.h"

#include "connection/box_connection.h"
#include "connection/visible_text.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace tk {

namespace {
constexpr int kPollSleepMs = 5;
constexpr qsizetype kLinesKept = 8;
constexpr int kFtpAttempts = 4; // the first try and three more

} // namespace

ConnectionForBackup::ConnectionForBackup(BoxConnection& connection)
    : m_conn(connection), m_watch(connection.parser(), [this](const std::string& line) { heard(line); })
{
}

ConnectionForBackup::~ConnectionForBackup() = default;

void ConnectionForBackup::heard(const std::string& line)
{
    if (m_command.isEmpty())
        return;
    const QString text = visibleLine(line);
    noteCount(text);
    if (text.isEmpty() || text.contains(QLatin1String("TK>")) || text.endsWith(m_command)
        || text.startsWith(QLatin1String("--- ")))
        return;
    m_said << text;
    if (m_said.size() > kLinesKept)
        m_said.removeFirst();
}

// bk's count lines: "--- Bkj  42 %".
void ConnectionForBackup::noteCount(const QString& text)
{
    static const QRegularExpression count(QStringLiteral("^--- (Bk[jc]) +(\\d+) %$"));
    const QRegularExpressionMatch match = count.match(text);
    if (match.hasMatch())
        m_counts[match.captured(1)] = match.captured(2).toInt();
}

int ConnectionForBackup::lastCount(const QString& tag) const { return m_counts.value(tag, -1); }

QStringList ConnectionForBackup::boxSaid() const { return m_said; }

void ConnectionForBackup::removeFromBox(const QStringList& boxPaths) noexcept
{
    m_conn.removeBoxFiles(boxPaths, CleanUpWaitMs);
}

bool ConnectionForBackup::connect() { return m_conn.TempDirAndConnect(0); }

void ConnectionForBackup::disconnect() noexcept
{
    // An exception leaving a noexcept function would end the program.
    try {
        m_conn.TempDirAndConnect(1);
    } catch (...) {
        // Closing never fails the operation.
    }
}

QString ConnectionForBackup::tempFile(const QString& pcName) const { return m_conn.tempFile(pcName); }

void ConnectionForBackup::sendCommand(const QString& line) { m_conn.sendCommand(line); }

QString ConnectionForBackup::runningFlashProgram() { return tk::runningFlashProgram(m_conn); }

void ConnectionForBackup::startCommand(const QString& line)
{
    m_counts.clear();
    m_conn.startProgram(line);
    m_command = line; // its echo and what follows arrive in the waits after this
    m_said.clear();
}

void ConnectionForBackup::waitUntil(const std::function<bool()>& done)
{
    m_conn.waitForBoxProgram(done, {}, kPollSleepMs);
}

void ConnectionForBackup::pumpEvents() { QCoreApplication::processEvents(); }

QString ConnectionForBackup::writeResource(const QString& name, const QString& pcName)
{
    return m_conn.writeResource(name, pcName);
}

// bk keeps the FTP session idle while it dumps a partition, and a box's FTP server may drop
// an idle session: an FTP step that failed because its session was gone is tried again after
// a new FTP login, as long as the command channel stands. Any other failure (the server's
// refusal, a file on the PC that cannot be written) ends the step at once.
void ConnectionForBackup::ftpStep(const std::function<void()>& step)
{
    m_conn.withFtpLoginAgain(step, kFtpAttempts, [this](const FtpError& error, bool) {
        if (m_conn.IdFTP1().isConnected() || !m_conn.TnCnx1().isOpen())
            throw FtpError(error);
    });
}

void ConnectionForBackup::upload(const QString& localPath, const QString& boxPath)
{
    ftpStep([&] { m_conn.IdFTP1().put(localPath, boxPath); });
}

void ConnectionForBackup::readRoomInTmp(const QString& needs, qint64 needed)
{
    m_tmp.emplace(m_conn, QStringLiteral("/tmp"), QStringLiteral("The box's /tmp"), needs, needed);
}

QString ConnectionForBackup::whyTmpUploadFailed(qint64 bytes, qint64 onBox, bool shellFree) noexcept
{
    return m_tmp ? m_tmp->whyFailed(bytes, onBox, shellFree) : QString();
}

void ConnectionForBackup::download(const QString& boxPath, const QString& localPath)
{
    ftpStep([&] { m_conn.IdFTP1().get(boxPath, localPath); }); // a failed get leaves no file
}

void ConnectionForBackup::deleteFile(const QString& boxPath)
{
    ftpStep([&] {
        try {
            m_conn.IdFTP1().remove(boxPath);
        } catch (const FtpError&) {
            if (m_conn.IdFTP1().size(boxPath) >= 0)
                throw; // still there (else an earlier try removed it)
        }
    });
}

qint64 ConnectionForBackup::boxFileSize(const QString& boxPath)
{
    qint64 size = -1;
    ftpStep([&] { size = m_conn.IdFTP1().size(boxPath); });
    return size;
}

int ConnectionForBackup::backupState() const { return m_conn.state().BackupState; }

void ConnectionForBackup::setBackupState(int state) { m_conn.state().BackupState = state; }

bool ConnectionForBackup::promptSeen() const { return m_conn.programEnded(); }

void ConnectionForBackup::setTransfer(int expectedBytes, bool show)
{
    m_conn.state().ExpectedBytes = expectedBytes;
    m_conn.state().ShowTransfer = show;
}

} // namespace tk
