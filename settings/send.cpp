#include "settings/send.h"

#include "settings/folder_rules.h"
#include "settings/progress_rules.h"
#include "settings/selection.h"
#include "connection/ftp_client.h"
#include "connection/shell_quote.h"
#include "connection/visible_text.h"
#include "core/error_text.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace tk::settings {
namespace {

class SendProgress {
public:
    explicit SendProgress(SettingsHost& host) : m_host(host) {}
    int value() const { return m_value; }
    // Also runs pending events, so the wait window can repaint although the send occupies this
    // thread.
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

// Uploads one file into the current FTP folder; a failure that leaves the connection up is
// told and the send goes on. True when the file arrived.
bool upload(FtpClient& ftp, SettingsHost& host, const QString& localFile, const QString& name)
{
    try {
        ftp.put(localFile, name);
        return true;
    } catch (const FtpError&) {
        if (!ftp.isConnected())
            throw;
        host.MyDlg(QStringLiteral("Eroor copying file ") + name, kError, kButtonOk, 0, kBeepError);
        return false;
    }
}

const QString kLeftAsTheyWere = QStringLiteral("The box's settings were left as they were.");

// The files wait in a folder of the box's /tmp until every one has arrived.
class Staging {
public:
    Staging(SettingsBoxLink& link, const QString& root) : m_link(link), m_folder(root + QStringLiteral("tmp/tksettings")) {}
    const QString& folder() const { return m_folder; }
    void create()
    {
        m_made = true;
        const int status = m_link.commandStatus(QStringLiteral("rm -rf ") + m_folder + QStringLiteral(" && mkdir ") + m_folder);
        if (status != 0)
            throw Error(QStringLiteral("the box could not make the folder %1 (status %2).").arg(m_folder).arg(status));
    }
    // After the replacement: the folder is empty.
    void done()
    {
        m_made = false;
        m_link.sendCommand(QStringLiteral("rm -rf ") + m_folder);
    }
    // After a failure, as far as the connection still reaches the box.
    void remove() noexcept
    {
        if (m_made)
            m_link.removeFromBox(m_folder);
        m_made = false;
    }

private:
    SettingsBoxLink& m_link;
    QString m_folder;
    bool m_made = false;
};

// One command on the box: the old lists go, then the new ones move in from the staging folder.
// The box's satellite list goes only when a new one takes its place: without one it cannot tune.
QString replaceCommand(const QString& root, const QString& staging, bool satellites, const QStringList& enigmaNames)
{
    const QString enigma = root + QStringLiteral("var/tuxbox/config/enigma");
    QString command = QStringLiteral("rm -rf ");
    if (satellites)
        command += root + QStringLiteral("var/etc/satellites.xml ");
    command += enigma + QStringLiteral("/*bouquet* ") + enigma + QStringLiteral("/*service*");
    if (satellites)
        command += QStringLiteral(" && mv ") + staging + u'/' + QLatin1String(kSatelliteList) + u' ' + root
                   + QStringLiteral("var/etc/");
    // Names with a leading dot escape the shell's "*"; they are few, so they go one by one.
    bool plain = false;
    for (const QString& name : enigmaNames) {
        if (name.startsWith(u'.'))
            command += QStringLiteral(" && mv ") + shellQuote(staging + u'/' + name) + u' ' + enigma + u'/';
        else
            plain = true;
    }
    if (plain)
        command += QStringLiteral(" && mv ") + staging + QStringLiteral("/* ") + enigma + u'/';
    return command;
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
    Staging staging(link, root);
    p.set(1);
    host.setStatus(QStringLiteral("deleteOldSettings"));

    // Until the replacing command runs, whatever breaks leaves the box's lists untouched.
    bool satellites = false;
    QStringList arrived;
    bool everyUploadArrived = true;
    try {
        staging.create();
        p.set(p.value() + 2);

        host.setStatus(QStringLiteral("Settings FTP"));
        ftp.changeDir(staging.folder());
        const QString satelliteFile = local + QLatin1String(kSatelliteList);
        if (QFileInfo(satelliteFile).isFile()) {
            satellites = upload(ftp, host, satelliteFile, QLatin1String(kSatelliteList));
            everyUploadArrived = satellites;
        } else {
            host.MyDlg(host.GetStr(135), kWarning, kButtonOk, 0, kBeepInfo);
        }
        p.set(p.value() + 1);

        // Once one file is missing the lists will not be replaced: the uploads stop there.
        const QDir dir(local);
        for (const QString& name : folderEntries(local)) {
            if (!everyUploadArrived)
                break;
            if (sendSelects(name, withTimer) && QFileInfo(dir.filePath(name)).isFile()) {
                if (!travelsInFtpCommand(name)) {
                    host.MyDlg(QStringLiteral("File not sent, its name holds a line break or NUL: ") + visibleName(name),
                               kError, kButtonOk, 0, kBeepError);
                } else if (upload(ftp, host, dir.filePath(name), name)) {
                    arrived << name;
                } else {
                    everyUploadArrived = false;
                }
            }
            p.set(sendAfterEntry(p.value()));
        }
    } catch (const std::exception& error) {
        staging.remove();
        throw Error(QString::fromUtf8(error.what()) + u'\r' + kLeftAsTheyWere);
    }
    if (!everyUploadArrived || arrived.isEmpty()) {
        staging.remove();
        host.MyDlg(QStringLiteral("Not every file reached the box. ") + kLeftAsTheyWere, kError, kButtonOk, 0,
                   kBeepError);
        host.setStatus(QString());
        return false;
    }

    int replaced = -1;
    try {
        replaced = link.commandStatus(replaceCommand(root, staging.folder(), satellites, arrived));
    } catch (const std::exception& error) {
        staging.remove();
        throw Error(QString::fromUtf8(error.what())
                    + QStringLiteral("\rThe box may hold only part of its old or new settings: send them again."));
    }
    if (replaced != 0) {
        staging.remove();
        throw Error(QStringLiteral("the box could not put the new settings in place (status %1).\r"
                                   "It may hold only part of its old or new settings: send them again.")
                        .arg(replaced));
    }

    // The box holds the new lists now; what breaks off from here leaves reloads undone, which
    // a restart of the box makes up for. A reload counts once the web interface has taken it.
    QStringList reloads{QStringLiteral("reloadSettings"), QStringLiteral("reloadUserBouquets")};
    if (withTimer)
        reloads << QStringLiteral("reloadTimerList");
    QStringList confirmed;
    const auto reload = [&](const QString& name, const std::function<void(qint64)>& whileWaiting) {
        host.setStatus(name);
        if (link.webRequest(QStringLiteral("/cgi-bin/") + name, whileWaiting))
            confirmed << name;
    };
    const auto notLoaded = [&](const QString& why) {
        QStringList unconfirmed;
        for (const QString& name : reloads)
            if (!confirmed.contains(name))
                unconfirmed << name;
        return SentButNotLoaded(QStringLiteral("The new settings are on the box, but it may not have loaded them: ")
                                + why + QStringLiteral("\rNot confirmed: ") + unconfirmed.join(QStringLiteral(", "))
                                + QStringLiteral(". Restart the box to load them."));
    };
    try {
        staging.done();

        const int beforeReload = p.value();
        reload(reloads[0], [&](qint64 waitedMs) {
            const int now = sendWhileReloading(beforeReload, waitedMs);
            if (now != p.value())
                p.set(now);
        });
        reload(reloads[1], {});
        p.set(sendAfterBouquetReload(p.value()));
        if (withTimer)
            reload(reloads[2], {});
    } catch (const std::exception& error) {
        QString why = QString::fromUtf8(error.what());
        if (!why.endsWith(u'.'))
            why += u'.';
        throw notLoaded(why);
    }
    if (confirmed.size() != reloads.size())
        throw notLoaded(QStringLiteral("its web interface did not take every reload."));

    p.set(kDone);
    for (int pass = 0; pass < 31; ++pass) {
        host.processEvents();
        QThread::msleep(10);
    }
    host.setStatus(QString());
    return true;
}

} // namespace tk::settings
