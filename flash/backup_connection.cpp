#include "flash/backup_connection.h"

#include "shell/connection/box_connection.h"

#include <QCoreApplication>

namespace tk {

namespace {
constexpr int kPollSleepMs = 5;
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

void ConnectionForBackup::startCommand(const QString& line)
{
    m_conn.state().PromptSeen = false;
    m_conn.TelnetString(line, true);
}

void ConnectionForBackup::waitUntil(const std::function<bool()>& done)
{
    m_conn.waitUntil(done, kPollSleepMs);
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

int ConnectionForBackup::backupState() const { return m_conn.state().BackupState; }

void ConnectionForBackup::setBackupState(int state) { m_conn.state().BackupState = state; }

bool ConnectionForBackup::promptSeen() const { return m_conn.state().PromptSeen; }

void ConnectionForBackup::setTransfer(int expectedBytes, bool show)
{
    m_conn.state().ExpectedBytes = expectedBytes;
    m_conn.state().ShowTransfer = show;
}

} // namespace tk
