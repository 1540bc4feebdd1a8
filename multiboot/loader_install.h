#pragma once
// Installing the multiboot loader (its program, its image start script and the start hook
// line) into the box's jffs2 partition, and removing it again.
#include "multiboot/loader_files.h"

namespace tk::multiboot {

// Every call needs an open box connection; the partition is mounted and unmounted inside.
class LoaderInstall {
public:
    LoaderInstall(BoxConnection& box, MultibootState& state) : m_box(box), m_files(box, state) {}

    // Installs the loader files and the hook line. An error when the loader is not on the
    // box afterwards as the program holds it (a failed mount or copy).
    void install();
    // Empties every hook file line that names the loader and deletes the loader files.
    // An error when the hook file cannot be fetched (then nothing is changed) or the loader
    // is still there afterwards.
    void remove();

private:
    void installFiles();
    void hookInto();

    BoxConnection& m_box;
    LoaderFiles m_files;
};

} // namespace tk::multiboot
