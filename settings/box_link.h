#pragma once
// The settings transfers' view of the program's box connection.
#include "settings/settings_host.h"

namespace tk {
class BoxConnection;
}

namespace tk::settings {

class BoxConnectionLink : public SettingsBoxLink {
public:
    explicit BoxConnectionLink(BoxConnection& connection) : m_connection(connection) {}

    bool connect() override;
    void disconnect() override;
    void sendCommand(const QString& line) override;
    int commandStatus(const QString& line) override;
    void removeFromBox(const QString& boxPath) noexcept override;
    bool webRequest(const QString& path, const std::function<void(qint64 waitedMs)>& whileWaiting) override;
    FtpClient& ftp() override;

private:
    BoxConnection& m_connection;
};

} // namespace tk::settings
