#pragma once
// The flash backup's box side: the program's box connection.
#include "flash/flash_backup.h"

namespace tk {

class BoxConnection;

class ConnectionForBackup : public FlashBackupBox {
public:
    explicit ConnectionForBackup(BoxConnection& connection) : m_conn(connection) {}

    bool connect() override;
    void disconnect() noexcept override;
    QString tempFile(const QString& pcName) const override;
    void sendCommand(const QString& line) override;
    void startCommand(const QString& line) override;
    void waitUntil(const std::function<bool()>& done) override;
    void pumpEvents() override;
    QString writeResource(const QString& name, const QString& pcName) override;
    void upload(const QString& localPath, const QString& boxPath) override;
    void download(const QString& boxPath, const QString& localPath) override;
    void deleteFile(const QString& boxPath) override;
    int backupState() const override;
    void setBackupState(int state) override;
    bool promptSeen() const override;
    void setTransfer(int expectedBytes, bool show) override;

private:
    BoxConnection& m_conn;
};

} // namespace tk
