#pragma once
// The flash backup's box side: the program's box connection.
#include "connection/line_watch.h"
#include "flash/flash_backup.h"
#include "flash/upload_room.h"

#include <QHash>

#include <optional>

#include <string>

namespace tk {

class BoxConnection;

class ConnectionForBackup : public FlashBackupBox {
public:
    // Watches the box's lines while it lives (an observer installed before keeps seeing them).
    explicit ConnectionForBackup(BoxConnection& connection);
    ~ConnectionForBackup() override;
    // A copy would restore the observer a second time, and the installed observer points to one
    // object only.
    ConnectionForBackup(const ConnectionForBackup&) = delete;
    ConnectionForBackup& operator=(const ConnectionForBackup&) = delete;

    bool connect() override;
    void disconnect() noexcept override;
    QString tempFile(const QString& pcName) const override;
    void sendCommand(const QString& line) override;
    void startCommand(const QString& line) override;
    QStringList boxSaid() const override;
    QString runningFlashProgram() override;
    void removeFromBox(const QStringList& boxPaths) noexcept override;
    void waitUntil(const std::function<bool()>& done) override;
    void pumpEvents() override;
    QString writeResource(const QString& name, const QString& pcName) override;
    void upload(const QString& localPath, const QString& boxPath) override;
    void readRoomInTmp(const QString& needs, qint64 needed) override;
    QString whyTmpUploadFailed(qint64 bytes, qint64 onBox, bool shellFree) noexcept override;
    void download(const QString& boxPath, const QString& localPath) override;
    void deleteFile(const QString& boxPath) override;
    qint64 boxFileSize(const QString& boxPath) override;
    int lastCount(const QString& tag) const override;
    int backupState() const override;
    void setBackupState(int state) override;
    bool promptSeen() const override;
    void setTransfer(int expectedBytes, bool show) override;

private:
    void heard(const std::string& line);
    void ftpStep(const std::function<void()>& step);
    void noteCount(const QString& text);

    BoxConnection& m_conn;
    LineWatch m_watch;
    QString m_command;
    QStringList m_said;
    QHash<QString, int> m_counts;  // bk's last count by phase tag
    std::optional<UploadRoom> m_tmp;
};

} // namespace tk
