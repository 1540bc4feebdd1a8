#include "multiboot/loader_install.h"

#include "multiboot/box_steps.h"
#include "multiboot/start_hook.h"
#include "multiboot/text_lines.h"
#include "connection/box_connection.h"
#include "core/error_text.h"

#include <optional>

namespace tk::multiboot {

namespace {
const QString kHookFile = QStringLiteral("/tmp/jf/etc/init");
}

void LoaderInstall::install()
{
    m_files.withJffs2([this] { installFiles(); });
}

void LoaderInstall::installFiles()
{
    // Old copies go first, which frees their room on the partition before the new ones are
    // written.
    m_box.sendCommand(QStringLiteral("rm -f /tmp/jf/etc/tkboot /tmp/jf/etc/tkboot.*"));
    m_box.uploadResource(QStringLiteral("TKBOOT"), QStringLiteral("tkboot"), QStringLiteral("/tmp/tkboot"));
    m_box.uploadResource(QStringLiteral("GO"), QStringLiteral("go"), QStringLiteral("/tmp/tkboot.go"));
    m_box.sendCommand(QStringLiteral("cp /tmp/tkboot /tmp/jf/etc/tkboot"));
    m_box.sendCommand(QStringLiteral("cp /tmp/tkboot.go /tmp/jf/etc/tkboot.go"));
    m_box.sendCommand(QStringLiteral("chmod 755 /tmp/jf/etc/tkboot; rm -f /tmp/tkboot /tmp/tkboot.*"));

    // Installed means: the box holds both files as the program carries them.
    const qint64 loader = m_files.installedLoaderSize();
    // -1 is no valid file size, so when the size query fails the comparison below ends in the
    // error branch.
    qint64 go = -1;
    ignoringErrors([&] { go = m_box.IdFTP1().size(QStringLiteral("/tmp/jf/etc/tkboot.go")); });
    if (loader <= LoaderMinSize || loader != resourceSize(QStringLiteral("TKBOOT"))
        || go != resourceSize(QStringLiteral("GO"))) {
        // A cut copy (a full partition) must not pass for a loader at the next scan.
        m_box.sendCommand(QStringLiteral("rm -f /tmp/jf/etc/tkboot /tmp/jf/etc/tkboot.*"));
        throw Error(QStringLiteral("the multiboot loader could not be installed on the box"));
    }
    // Comes last, so the start line is added only once the files have passed the size check.
    hookInto();
}

void LoaderInstall::hookInto()
{
    std::optional<QByteArray> fetched;
    ignoringErrors([&] { fetched = fetchBoxFile(m_box, kHookFile, QStringLiteral("init")); });
    if (fetched) {
        // Without a value nothing is uploaded, and the hook file keeps its content and its mode.
        const std::optional<QByteArray> hooked = withBootHook(splitTextLines(*fetched));
        if (!hooked)
            return;
        putBoxFile(m_box, *hooked, QStringLiteral("init2"), kHookFile);
    } else {
        m_box.sendCommand(QStringLiteral("echo \"") + kBootHookLine + QStringLiteral("\" > ") + kHookFile);
    }
    // Runs after either way of writing, so the hook file is executable whichever branch made it.
    m_box.sendCommand(QStringLiteral("chmod 755 ") + kHookFile);
}

void LoaderInstall::remove()
{
    m_files.withJffs2([this] {
        // Not wrapped in ignoringErrors(), unlike the fetch in hookInto(): a hook file that cannot
        // be read ends the removal here.
        const QByteArray fetched = fetchBoxFile(m_box, kHookFile, QStringLiteral("init"));
        putBoxFile(m_box, withoutLoader(splitTextLines(fetched)), QStringLiteral("init2"), kHookFile);
        m_box.sendCommand(QStringLiteral("chmod 755 ") + kHookFile);
        m_box.sendCommand(QStringLiteral("rm -f /tmp/jf/etc/tkboot*"));
        if (m_files.installedLoaderSize() >= 0)
            throw Error(QStringLiteral("the multiboot loader could not be removed from the box"));
    });
}

} // namespace tk::multiboot
