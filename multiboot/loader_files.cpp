#include "multiboot/loader_files.h"

#include "multiboot/box_steps.h"
#include "connection/box_connection.h"
#include "core/error_text.h"

namespace tk::multiboot {

void LoaderFiles::MountJffs2()
{
    m_box.sendCommand(QStringLiteral("mkdir /tmp/jf"));
    m_box.sendCommand(QStringLiteral("mount -t jffs2 /dev/mtdblock/1 /tmp/jf"));
    // The partition is the box's /var: never empty. An empty folder means no mount.
    QStringList names;
    // A failed listing leaves the names empty and so counts as a failed mount too.
    ignoringErrors([&] { names = m_box.IdFTP1().nameList(kJffsMount); });
    names.removeAll(QStringLiteral("."));
    names.removeAll(QStringLiteral(".."));
    if (names.isEmpty())
        throw Error(QStringLiteral("the flash partition of the box could not be mounted at /tmp/jf"));
}

void LoaderFiles::UMountJffs2()
{
    // Many receivers' umount is built without forced unmounts and answers -f with its usage:
    // a plain umount follows. The folder goes only once nothing is mounted there.
    m_box.sendCommand(QStringLiteral("umount -f /tmp/jf || umount /tmp/jf; df | grep -q /tmp/jf || rm -rf /tmp/jf"));
    // Still mounted, the partition would make the next mount fail: the box is asked (the
    // partition is the box's /var, never empty, so a folder with entries is the mount).
    QStringList names;
    ignoringErrors([&] { names = m_box.IdFTP1().nameList(kJffsMount); });
    names.removeAll(QStringLiteral("."));
    names.removeAll(QStringLiteral(".."));
    if (!names.isEmpty())
        throw Error(QStringLiteral("the flash partition of the box stays mounted at /tmp/jf: it could not be unmounted"));
}

void LoaderFiles::withJffs2(const std::function<void()>& work)
{
    MountJffs2();
    try {
        work();
    } catch (const ConnectionLost&) {
        // With the connection gone no unmount command could be sent. After other errors the
        // unmount is tried, and its own failure is swallowed so that the first error reaches the
        // caller.
        throw;
    } catch (...) {
        ignoringErrors([this] { UMountJffs2(); });
        throw;
    }
    UMountJffs2();
}

qint64 LoaderFiles::installedLoaderSize()
{
    // The old copy goes first, so a failed cp cannot leave an earlier loader to be measured. The
    // size then stays -1, which readLoaderFiles treats as not installed.
    m_box.sendCommand(QStringLiteral("rm -f /tmp/tkboot; cp /tmp/jf/etc/tkboot /tmp/tkboot"));
    qint64 size = -1;
    ignoringErrors([&] {
        size = m_box.IdFTP1().size(QStringLiteral("/tmp/tkboot"));
        m_box.IdFTP1().remove(QStringLiteral("/tmp/tkboot"));
    });
    return size;
}

void LoaderFiles::Load_TkBootCfg()
{
    withJffs2([this] { readLoaderFiles(); });
    if (!m_state.LoaderInstalled || m_state.LoaderCfgBad)
        m_state.cfg = LoaderCfg{};
}

void LoaderFiles::readLoaderFiles()
{
    m_state.LoaderInstalled = installedLoaderSize() > LoaderMinSize;
    m_state.LoaderCfgBad = false;
    if (m_state.LoaderInstalled) {
        try {
            m_box.sendCommand(QStringLiteral("rm -f /tmp/tkcfg; cp /tmp/jf/etc/tkboot.cfg /tmp/tkcfg"));
            const QByteArray bytes = fetchBoxFile(m_box, QStringLiteral("/tmp/tkcfg"), QStringLiteral("tkcfg"));
            m_box.IdFTP1().remove(QStringLiteral("/tmp/tkcfg"));
            m_state.cfg = parseLoaderCfg(bytes);
            m_state.LoaderCfgBad = !loaderCfgUsable(m_state.cfg);
        } catch (const ConnectionLost&) {
            throw;
        } catch (const std::exception&) {
            // An unreadable configuration is recorded, not thrown, and Load_TkBootCfg then falls
            // back to the defaults.
            m_state.LoaderCfgBad = true;
        }
    }
}

void LoaderFiles::Save_TkBootCfg()
{
    const int boot = m_state.BootIndex;
    // Position 3 names images[2]; 0, -1 or a position past the end selects the flash firmware.
    m_state.cfg.DefaultImage = boot > 0 && boot <= m_state.images.size() ? m_state.images[boot - 1] : kFlashImage;
    const QByteArray bytes = writeLoaderCfg(m_state.cfg);
    qint64 written = -1;
    withJffs2([&] {
        putBoxFile(m_box, bytes, QStringLiteral("tkcfg"), QStringLiteral("/tmp/tkcfg"));
        m_box.sendCommand(QStringLiteral("cp /tmp/tkcfg /tmp/jf/etc/tkboot.cfg; rm -f /tmp/tkcfg"));
        written = m_box.IdFTP1().size(QStringLiteral("/tmp/jf/etc/tkboot.cfg"));
    });
    if (written != bytes.size())
        throw Error(QStringLiteral("the configuration of the multiboot loader could not be written on the box"));
}

} // namespace tk::multiboot
