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

void ConnectionForBackup::upload(const QString& localPath, const QString& boxPath)
{
    m_conn.IdFTP1().put(localPath, boxPath);
}

void ConnectionForBackup::download(const QString& boxPath, const QString& localPath)
{
    m_conn.IdFTP1().get(boxPath, localPath);
}

void ConnectionForBackup::deleteFile(const QString& boxPath) { m_conn.IdFTP1().remove(boxPath); }

qint64 ConnectionForBackup::boxFileSize(const QString& boxPath) { return m_conn.IdFTP1().size(boxPath); }

int ConnectionForBackup::backupState() const { return m_conn.state().BackupState; }

void ConnectionForBackup::setBackupState(int state) { m_conn.state().BackupState = state; }

bool ConnectionForBackup::promptSeen() const { return m_conn.programEnded(); }

void ConnectionForBackup::setTransfer(int expectedBytes, bool show)
{
    m_conn.state().ExpectedBytes = expectedBytes;
    m_conn.state().ShowTransfer = show;
}

} // namespace tk
