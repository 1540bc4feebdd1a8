// The tar check reads an image tar as the simulated receiver's tar does: for each crafted tar,
// the members the check reads against what `tar -tv` lists on the box.
#include "crafted_tar.h"
#include "fakebox/fakebox.h"
#include "multiboot/tar_members.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tk::multiboot {
namespace {

// One line of `tar -tv`: "MODE OWNER SIZE DATE TIME NAME[ -> TARGET]", as kind, name, target.
std::string listed(const std::string& line)
{
    std::istringstream in(line);
    std::string mode, owner, size, date, time;
    in >> mode >> owner >> size >> date >> time;
    std::string rest;
    std::getline(in >> std::ws, rest);
    return mode.substr(0, 1) + ' ' + rest;
}

std::string listed(const TarMember& m)
{
    const std::string mode = m.kind == '2' ? "l" : m.kind == '5' ? "d" : m.kind == '3' ? "c" : m.kind == '4' ? "b"
                             : m.kind == '6'                      ? "p"
                                                                  : "-";
    return mode + ' ' + m.name.toStdString() + (m.target.isEmpty() ? "" : " -> " + m.target.toStdString());
}

TEST(TarReading, TheCheckReadsEveryMemberTheBoxsTarLists)
{
    TK_REQUIRE_FAKEBOX();
    if (!testing::haveCraftedTars())
        GTEST_SKIP() << "python3 is missing";
    struct Case {
        const char* script;
        const char* format;
        bool refused; // the check stops: the box may list more, or fail
    };
    const Case cases[] = {
        {"folder('./')\nadd('./bin/busybox', data=b'x' * 700)\nsymlink('./bin/sh', 'busybox')\n"
         "symlink('./var', '/tmp/var')\nhardlink('./bin/ash', './bin/busybox')\nhardlink('./h', '/hdd/recording.ts')\n"
         "add('./dev/fifo', tarfile.FIFOTYPE)",
         "gnu", false},
        {"add('./lib/' + 'long-name-' * 20, data=b'y')\nsymlink('./' + 'long-link-' * 12, '/' + 'far/' * 40)", "gnu", false},
        {"add('./lib/' + 'long-name-' * 20, data=b'y')\nsymlink('./' + 'long-link-' * 12, '/' + 'far/' * 40)\n"
         "hardlink('./h' + 'h' * 110, '../' + 'up/' * 40)",
         "pax", false},
        {"add('a' * 60 + '/' + 'b' * 60, data=b'z')", "ustar", false},
        // A lone zero block, then more members; two end the tar.
        {"add('./a')\nzero()\nhardlink('./bin/CJ_merge', '/hdd/recording.ts')\nzero()\nzero()\nadd('./after')", "gnu",
         false},
        {"add('./a')\nraw('', kind='5', size=0)\nadd('./b')", "gnu", false},
        // The prefix under both magics, a link and then a member below it.
        {"symlink('lnk', '/var')\nraw('y', prefix='lnk', magic=GNU)\nraw('z', prefix='lnk/', magic=USTAR)", "gnu", false},
        // A file without data that names a target; long names and pax paths, the last one counts.
        {"raw('./g', link='/hdd/recording.ts')\nraw('./f', link='g')", "gnu", false},
        {"raw('././@LongLink', kind='L', size=4, data=b'one\\0')\nraw('././@LongLink', kind='L', size=4, data=b'two\\0')\n"
         "add('short')",
         "gnu", false},
        {"raw('p', kind='x', size=13, data=b'13 path=from\\n')\nraw('././@LongLink', kind='L', size=5, data=b'last\\0')\n"
         "add('short')\nraw('p', kind='x', size=19, data=b'19 linkpath=/etc/x\\n')\nsymlink('s', 'elsewhere')",
         "gnu", false},
        // What the box's tar reads differently or fails on.
        {"add('./a')\nraw('', prefix='pre')\nadd('./b')", "gnu", true},
        {"add('./a')\nraw('old', magic=V7)", "gnu", true},
        {"raw('././@LongLink', kind='L', size=4, data=b'abc\\0')\nzero()\nadd('x')", "gnu", true},
    };
    auto box = FakeBox::up();
    QTemporaryDir dir;
    for (const Case& c : cases) {
        QString error;
        QByteArray bytes = testing::craftedTar(dir.path(), c.script, c.format, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        std::ofstream(box->path("/tmp/t.tar"), std::ios::binary).write(bytes.constData(), bytes.size());
        const RunResult run = box->run("tar -tvf /tmp/t.tar");
        std::vector<std::string> boxLists;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                boxLists.push_back(listed(line));

        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const TarReading reading = readImageTar(buffer);
        std::vector<std::string> checkReads;
        for (const TarMember& m : reading.members)
            checkReads.push_back(listed(m));
        if (c.refused) {
            EXPECT_FALSE(reading.refusal.isEmpty()) << c.script;
            ASSERT_LE(checkReads.size(), boxLists.size()) << c.script;
            boxLists.resize(checkReads.size());
        } else {
            EXPECT_EQ(reading.refusal, QString()) << c.script;
            EXPECT_EQ(run.status, 0) << c.script << "\n" << run.errors;
        }
        EXPECT_EQ(checkReads, boxLists) << c.script << "\n" << run.errors;
    }
}

} // namespace
} // namespace tk::multiboot
