#pragma once
// The loader's files in the box's jffs2 partition (the running box's /var), reached by
// mounting the partition a second time at /tmp/jf. Every call needs an open box connection.
#include "multiboot/multiboot_state.h"

#include <functional>

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

inline const QString kJffsMount = QStringLiteral("/tmp/jf");

class LoaderFiles {
public:
    LoaderFiles(BoxConnection& box, MultibootState& state) : m_box(box), m_state(state) {}

    // Mounts the partition at /tmp/jf; an error when it did not get mounted.
    void MountJffs2();
    // Unmounts it; the folder goes only when nothing is mounted there any more.
    void UMountJffs2();
    // Runs `work` with the partition mounted; it is unmounted also when `work` fails
    // (unless the connection is lost).
    void withJffs2(const std::function<void()>& work);
    // Size of the installed loader program, -1 when there is none (mounted partition).
    qint64 installedLoaderSize();

    // Sets LoaderInstalled, LoaderCfgBad and the configuration (the defaults unless the
    // loader is installed and its configuration usable).
    void Load_TkBootCfg();
    // Writes the configuration with the default image at BootIndex; an error when the
    // written file is not on the box afterwards.
    void Save_TkBootCfg();

private:
    void readLoaderFiles();

    BoxConnection& m_box;
    MultibootState& m_state;
};

} // namespace tk::multiboot
