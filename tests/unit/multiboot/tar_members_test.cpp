// The check of image tars, good and hostile ones (crafted_tar.h makes them).
#include "multiboot/tar_members.h"

#include "crafted_tar.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

class TarMembers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::haveCraftedTars())
            GTEST_SKIP() << "python3 is missing";
    }
    QByteArray tar(const char* script, const char* format = "gnu")
    {
        QString error;
        const QByteArray bytes = testing::craftedTar(dir.path(), script, format, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return bytes;
    }
    static QString check(QByteArray bytes)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return unsafeTarMember(buffer);
    }
    QTemporaryDir dir;
};

// Holds unusual members that are still allowed. The link to /tmp/var may point outside because no
// member lies below it, and the hard link stays within the folder. The long file name has 206
// characters and the long link target 128, both over the 100 bytes of a header field, so they need
// the extra records of the gnu and pax formats.
const char kImage[] = R"(
folder('./')
folder('./bin')
add('./bin/busybox', data=b'x' * 700)
symlink('./bin/sh', 'busybox')
symlink('./var', '/tmp/var')
hardlink('./bin/ash', './bin/busybox')
add('./dev/null', tarfile.CHRTYPE)
add('./dev/fifo', tarfile.FIFOTYPE)
add('./lib/' + 'long-name-' * 20, data=b'y')
symlink('./lib/' + 'long-link-' * 20, '../' * 40 + 'anywhere')
)";

TEST_F(TarMembers, AnImageTarPassesInEveryFormat)
{
    for (const char* format : {"gnu", "pax", "ustar"}) {
        if (QByteArray(format) == "ustar") // names of 200 characters do not fit
            EXPECT_EQ(check(tar("folder('./')\nadd('./a/b', data=b'1')\nsymlink('./c', '/etc')")), QString());
        else
            EXPECT_EQ(check(tar(kImage, format)), QString()) << format;
    }
    // A tar with nothing but its end blocks passes, and so do no bytes at all.
    EXPECT_EQ(check(tar("")), QString());  // an empty tar
    EXPECT_EQ(check(QByteArray()), QString());
}

// The box's tar goes by a member's last long name or pax path and by the name joined to its
// prefix: the 100 bytes a long name leaves in the header, an earlier long name, a name field
// under its prefix mean nothing to it.
TEST_F(TarMembers, OnlyTheNamesTheBoxsTarUsesAreChecked)
{
    // The header keeps the first 100 bytes of a long name: here they end on ".." ...
    const std::string dots = "'./' + 'd' * 95 + '/..data'";
    // ... or on the path of a link beside the member.
    const std::string sibling = "'./' + 'l' * 98";
    const std::string cases[] = {
        "folder('./' + 'd' * 95)\nadd(" + dots + ", data=b'1')\nhardlink('./h', " + dots + ")",
        "symlink(" + sibling + ", 'elsewhere')\nadd(" + sibling + " + '-file', data=b'1')\nhardlink('./h', " + sibling
            + " + '-file')",
    };
    for (const std::string& script : cases)
        for (const char* format : {"gnu", "pax"})
            EXPECT_EQ(check(tar(script.c_str(), format)).toStdString(), "") << format << "\n" << script;
    const char* raws[] = {
        // a long name set aside by a later one
        "raw('././@LongLink', kind='L', size=6, data=b'a/../\\0')\nraw('././@LongLink', kind='L', size=2, data=b'b\\0')\nadd('c')",
        // a name field that names a link only without its prefix
        "symlink('y', 'elsewhere')\nraw('y', prefix='pre', magic=GNU)",
    };
    for (const char* script : raws)
        EXPECT_EQ(check(tar(script)).toStdString(), "") << script;
}

TEST_F(TarMembers, MembersThatLeaveTheFolderAreRefused)
{
    struct Case {
        const char* script;
        const char* format;
        const char* why; // a part of the answer
    };
    const Case cases[] = {
        {"add('/etc/passwd')", "gnu", "\"/etc/passwd\" has an absolute name"},
        {"add('./../x')", "gnu", "\"./../x\" leads out of the image folder"},
        {"add('a/b/../../../x')", "ustar", "leads out of the image folder"},
        {"add('/' + 'a' * 120)", "gnu", "has an absolute name"},                 // GNU long name
        {"add('x' * 50 + '/../' + 'y' * 80)", "pax", "leads out of the image folder"}, // pax path
        {"symlink('./lib', '/etc')\nadd('./lib/passwd')", "gnu",
         "\"./lib/passwd\" lies at or below the symbolic link \"lib\""},
        {"symlink('lib', '/etc')\nfolder('./lib/x/')", "pax", "below the symbolic link \"lib\""},
        {"symlink('./x', '/etc/passwd')\nadd('x', data=b'root::0:0::/:/bin/sh')", "gnu",
         "at or below the symbolic link \"x\""},
        {"hardlink('./h', '/etc/shadow')", "gnu", "the target of hard link \"/etc/shadow\" has an absolute name"},
        {"symlink('up', '..')\nhardlink('./h', 'up/x')", "gnu", "the target of hard link \"up/x\" lies at or below"},
        {"hardlink('./h', '../x')", "ustar", "leads out"},
        {"symlink('./', '/')", "gnu", "would replace the image folder"},
        {"add('./a\\nTK> b')", "gnu", "holds a control character"},
        {"add('./TK>')", "gnu", "holds the box's prompt"},
        {"add('./v', tarfile.GNUTYPE_SPARSE)", "gnu", "of a kind the image tar never holds"},
        // The box's tar reads on past a lone zero block.
        {"add('./a')\nzero()\nhardlink('./bin/CJ_merge', '/hdd/recording.ts')", "gnu",
         "the target of hard link \"/hdd/recording.ts\" has an absolute name"},
        // It joins the prefix to the name under the GNU magic too.
        {"symlink('lnk', '/etc')\nraw('y', prefix='lnk', magic=GNU)", "gnu", "\"lnk/y\" lies at or below the symbolic link"},
        {"raw('passwd', prefix='../../../var/etc', magic=GNU)", "gnu", "leads out of the image folder"},
        {"symlink('lnk', '/etc')\nraw('y', prefix='lnk')", "ustar", "\"lnk/y\" lies at or below the symbolic link"},
        // A file without data that names a link target is a hard link to it.
        {"raw('./g', link='/hdd/recording.ts')", "gnu", "the target of hard link \"/hdd/recording.ts\" has an absolute name"},
        {"raw('./f', kind='6', link='../x')", "gnu", "the target of hard link \"../x\" leads out"},
        // Long names and pax paths go by their last record.
        {"raw('././@LongLink', kind='L', size=2, data=b'b\\0')\nraw('././@LongLink', kind='L', size=6, data=b'a/../\\0')\nadd('c')",
         "gnu", "\"a/../\" leads out"},
        {"symlink('s', '/etc')\nraw('././@LongLink', kind='L', size=4, data=b's/x\\0')\nadd('ok')", "gnu",
         "\"s/x\" lies at or below the symbolic link \"s\""},
        // What the box's tar reads differently from other tars, or fails on, is refused.
        {"raw('', prefix='pre')", "gnu", "has no name of its own"},
        {"raw('old', magic=V7)", "gnu", "a header without the ustar mark"},
        {"raw('././@LongLink', kind='L', size=4, data=b'abc\\0')\nzero()\nadd('x')", "gnu", "a long name before an end block"},
        {"raw('./x', kind='x', size=13, data=b'10 path=a\\nxx\\n')\nadd('x')", "pax", "a bad pax header"},
    };
    for (const Case& c : cases) {
        const QString why = check(tar(c.script, c.format));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.script << "\n gave: " << why.toStdString();
    }
}

TEST_F(TarMembers, GlobalNamesAndDamageAreRefused)
{
    // Layout of this tar: the header of "./a" fills bytes 0 to 511, its 1000 bytes of data are
    // padded to 1024, and the next header starts at 1536. Cutting at 900 therefore ends within the
    // data and cutting at 300 within the first header.
    const QByteArray good = tar("add('./a', data=b'1' * 1000)\nadd('./b', data=b'2')");
    ASSERT_EQ(check(good), QString());

    QByteArray badSum = good;
    // Changes a byte of the name field without adjusting the stored checksum.
    badSum[10] = 'Q'; // the first header's name
    EXPECT_TRUE(check(badSum).contains(QLatin1String("bad header checksum"))) << check(badSum).toStdString();
    EXPECT_TRUE(check(good.left(900)).contains(QLatin1String("\"./a\" cut short")));
    EXPECT_TRUE(check(good.left(300)).contains(QLatin1String("a header cut short")));

    // A header that says a folder holds data: where tar would read the next header is unclear.
    QByteArray dirWithData = tar("folder('./d')");
    // The size field starts at byte 124 and holds octal digits, so 1000 means 512 bytes, one full
    // block.
    dirWithData.replace(124, 11, "00000001000");
    // The checksum must be made to fit the changed size, or the answer would be about the checksum
    // and the folder rule would not be reached. It is the sum of the 512 header bytes, with the
    // eight bytes of its own field counted as blanks.
    int sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += i >= 148 && i < 156 ? ' ' : static_cast<unsigned char>(dirWithData[i]);
    // Six octal digits and a zero byte replace seven bytes; the eighth byte of the field stays as
    // it was.
    dirWithData.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
    EXPECT_TRUE(check(dirWithData).contains(QLatin1String("holds data its kind has none of")))
        << check(dirWithData).toStdString();

    // Without global values no global header is written, so this pax tar passes and shows that the
    // format alone is not refused.
    const QByteArray global = tar("out.pax_headers = {}\n", "pax");
    EXPECT_EQ(check(global), QString());
    // Written by a script of its own because the prelude opens the archive without pax_headers.
    // The global path applies to the members that follow, so "./a" would be taken for /etc/passwd
    // although its own header looks harmless.
    QProcess python; // a global header naming the members
    const QString file = dir.filePath(QStringLiteral("g.tar"));
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import tarfile, io, sys\n"
                                 "t = tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT, "
                                 "pax_headers={'path': '/etc/passwd'})\n"
                                 "i = tarfile.TarInfo('./a'); t.addfile(i, io.BytesIO(b''))\nt.close()\n"),
                  file});
    ASSERT_TRUE(python.waitForFinished(30000));
    QFile g(file);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(check(g.readAll()).contains(QLatin1String("global header")));
}

} // namespace
} // namespace tk::multiboot
