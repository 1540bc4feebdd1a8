#pragma once
// What the image benchmarks share: a 20 MB image folder on the simulated receiver's hard disk,
// and the program's multiboot page that lists it.
#include "fakebox/fakebox.h"
#include "flash_bench.h"
#include "multiboot/multiboot_page.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <memory>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace imagebench {

// 20 MB in 400 files of 50 KB in 20 folders, of bytes that hardly compress, a start script
// and a bin folder, at `folder`.
inline void makeImage(const tk::FakeBox& box, const std::string& folder)
{
    std::filesystem::create_directories(box.path(folder + "/etc/init.d"));
    std::filesystem::create_directories(box.path(folder + "/bin"));
    std::ofstream(box.path(folder + "/etc/init.d/rcS"), std::ios::binary)
        << "#!/bin/sh\nmount -t jffs2 /dev/mtdblock/1 /var\n/var/etc/init\n";
    std::uint32_t x = 12345;
    std::vector<char> bytes(50 * 1024);
    for (int d = 0; d < 20; ++d) {
        const std::filesystem::path sub = box.path(folder + "/usr/lib" + std::to_string(d));
        std::filesystem::create_directories(sub);
        for (int f = 0; f < 20; ++f) {
            for (char& b : bytes) {
                x = x * 1103515245u + 12345u;
                b = static_cast<char>(x >> 24);
            }
            std::ofstream(sub / ("lib" + std::to_string(f) + ".so"), std::ios::binary).write(bytes.data(), bytes.size());
        }
    }
}

// The multiboot loader's files, so that the page's scan finds it installed.
inline void installLoader(const tk::FakeBox& box)
{
    std::ofstream(box.path("/var/etc/tkboot"), std::ios::binary) << std::string(42312, 'L');
    std::ofstream(box.path("/var/etc/tkboot.cfg"), std::ios::binary) << "1.0\nFlashImage\nyes\nyes\n";
}

// The simulated receiver with the image folder `image` on its hard disk and the loader
// installed, and the program on its multiboot page. listed() tells whether the page's scan
// found the image (and says so on standard error when it did not).
struct Rig {
    explicit Rig(const std::string& image)
    {
        tk::FakeBox::Options options;
        options.hddFreeKb = 120000;
        options.hddImages = {"bench"};
        box = tk::FakeBox::up(options);
        makeImage(*box, image);
        installLoader(*box);
        folder = std::make_unique<ProgramFolder>(work.filePath(QStringLiteral("program")));
        program = std::make_unique<ProgramUnderTest>(*folder, box->address(), options.user, options.password);
        page = tk::multiboot::attachMultibootPage(program->form());
        program->form().SB_Multiboot->click();
    }
    bool listed() const
    {
        if (program->form().LB_img->count() == 1)
            return true;
        std::fprintf(stderr, "the scan did not list the image\n");
        return false;
    }

    std::unique_ptr<tk::FakeBox> box;
    QTemporaryDir work;
    std::unique_ptr<ProgramFolder> folder;
    tk::ScriptedPeople people;
    std::unique_ptr<ProgramUnderTest> program;
    tk::multiboot::MultibootPage* page = nullptr;
};

} // namespace imagebench
