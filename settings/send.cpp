#include "settings/send.h"

#include "settings/folder_rules.h"
#include "settings/progress_rules.h"
#include "settings/selection.h"
#include "connection/ftp_client.h"
#include "connection/visible_text.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace tk::settings {
namespace {

class SendProgress {
public:
    explicit SendProgress(SettingsHost& host) : m_host(host) {}
    int value() const { return m_value; }
    void set(int p)
    {
        m_value = p;
        m_host.setProgress(p, QString::number(p) + QStringLiteral(" %"));
        m_host.processEvents();
    }

private:
    SettingsHost& m_host;
    int m_value = 0;
};

// Uploads one file; a failure that leaves the connection up is told and the send goes on.
void upload(FtpClient& ftp, SettingsHost& host, const QString& localFile, const QString& name)
{
    if (!travelsInFtpCommand(name)) {
        host.MyDlg(QStringLiteral("File not sent, its name holds a line break or NUL: ") + visibleName(name),
                   kError, kButtonOk, 0, kBeepError);
        return;
    }
    try {
        ftp.put(localFile, name);
    } catch (const FtpError&) {
        if (!ftp.isConnected())
            throw;
        host.MyDlg(QStringLiteral("Eroor copying file ") + name, kError, kButtonOk, 0, kBeepError);
    }
}

} // namespace

bool RESTORE_SETTINGS(SettingsBoxLink& link, SettingsHost& host, const QString& localDir, const QString& root,
                      bool withTimer)
{
    const QString local = localDir.endsWith(u'/') ? localDir : localDir + u'/';
    if (!folderHasSomethingToSend(local, withTimer)) {
        host.MyDlg(QStringLiteral("Nothing was sent: the folder ") + local
                       + QStringLiteral(" no longer holds bouquet or service files.\rThe box was left as it was."),
                   kWarning, kButtonOk, 0, kBeepInfo);
        return false;
    }

    SendProgress p(host);
    FtpClient& ftp = link.ftp();
    const QString enigma = root + QStringLiteral("var/tuxbox/config/enigma");

    p.set(1);
    host.setStatus(QStringLiteral("deleteOldSettings"));
    link.sendCommand(QStringLiteral("rm -rf ") + root + QStringLiteral("var/etc/satellites.xml"));
    link.sendCommand(QStringLiteral("rm -rf ") + enigma + QStringLiteral("/*bouquet*"));
    p.set(p.value() + 2);
    link.sendCommand(QStringLiteral("rm -rf ") + enigma + QStringLiteral("/*service*"));
    link.sendCommand(QStringLiteral("rm -rf ") + enigma + QStringLiteral("/*bouquet*.*"));
    link.sendCommand(QStringLiteral("rm -rf ") + enigma + QStringLiteral("/*service*.*"));

    host.setStatus(QStringLiteral("Settings FTP"));
    const QString satellites = local + QLatin1String(kSatelliteList);
    if (QFileInfo(satellites).isFile()) {
        try {
            ftp.changeDir(root + QStringLiteral("var/etc"));
            ftp.put(satellites, QLatin1String(kSatelliteList));
        } catch (const FtpError&) {
            if (!ftp.isConnected())
                throw;
            host.MyDlg(QStringLiteral("Eroor copying file satellites.xml"), kError, kButtonOk, 0, kBeepError);
        }
    } else {
        host.MyDlg(host.GetStr(135), kWarning, kButtonOk, 0, kBeepInfo);
    }
    p.set(p.value() + 1);

    ftp.changeDir(enigma);
    const QDir dir(local);
    for (const QString& name : folderEntries(local)) {
        if (sendSelects(name, withTimer) && QFileInfo(dir.filePath(name)).isFile())
            upload(ftp, host, dir.filePath(name), name);
        p.set(sendAfterEntry(p.value()));
    }

    host.setStatus(QStringLiteral("reloadSettings"));
    const int beforeReload = p.value();
    link.webRequest(QStringLiteral("/cgi-bin/reloadSettings"), [&](qint64 waitedMs) {
        const int now = sendWhileReloading(beforeReload, waitedMs);
        if (now != p.value())
            p.set(now);
    });
    host.setStatus(QStringLiteral("reloadUserBouquets"));
    link.webRequest(QStringLiteral("/cgi-bin/reloadUserBouquets"), {});
    p.set(sendAfterBouquetReload(p.value()));
    if (withTimer) {
        host.setStatus(QStringLiteral("reloadTimerList"));
        link.webRequest(QStringLiteral("/cgi-bin/reloadTimerList"), {});
    }

    p.set(kDone);
    for (int pass = 0; pass < 31; ++pass) {
        host.processEvents();
        QThread::msleep(10);
    }
    host.setStatus(QString());
    return true;
}

} // namespace tk::settings
