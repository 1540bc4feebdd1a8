// Image tars made by Python's tarfile module in its three formats, good and hostile.
#include "multiboot/tar_members.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

// The members an image tar holds, added by `script` with these helpers.
const char kPrelude[] = R"(
import io, sys, tarfile
out = tarfile.open(sys.argv[1], 'w', format={'gnu': tarfile.GNU_FORMAT, 'pax': tarfile.PAX_FORMAT,
                                             'ustar': tarfile.USTAR_FORMAT}[sys.argv[2]])
def add(name, kind=tarfile.REGTYPE, data=b'', link=''):
    i = tarfile.TarInfo(name)
    i.type = kind
    i.linkname = link
    i.size = len(data) if kind == tarfile.REGTYPE else 0
    out.addfile(i, io.BytesIO(data) if kind == tarfile.REGTYPE else None)
def folder(name): add(name, tarfile.DIRTYPE)
def symlink(name, to): add(name, tarfile.SYMTYPE, link=to)
def hardlink(name, to): add(name, tarfile.LNKTYPE, link=to)
)";

// Takes each case from script to verdict: tar runs the script in Python and returns the archive's
// bytes, and check passes them to unsafeTarMember. An empty answer means the tar is accepted;
// otherwise the answer names the reason, usually with the member.
class TarMembers : public ::testing::Test {
protected:
    // Skipping here keeps the test bodies from running, so a machine without Python reports
    // skipped tests and not failures.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            GTEST_SKIP() << "python3 is missing";
    }
    // The tar `script` writes in `format`.
    QByteArray tar(const char* script, const char* format = "gnu")
    {
        // Every call overwrites the same file. That works because the bytes are read into memory
        // before returning, so a caller may keep several archives.
        const QString file = dir.filePath(QStringLiteral("t.tar"));
        QProcess python;
        // The script runs between the prelude that opens the archive and the close that writes its
        // end blocks. With -c, the arguments after the code arrive as sys.argv[1], the file, and
        // sys.argv[2], the format.
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPrelude) + script +
                                                 QStringLiteral("\nout.close()\n"), file, QString::fromLatin1(format)});
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method must return
        // one. These checks matter: an empty result would be accepted by check, so a failed script
        // could otherwise look like a good tar.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The copy of the bytes is what QBuffer works on; it needs a pointer to a changeable array
    // that lives as long as the buffer.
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

TEST_F(TarMembers, MembersThatLeaveTheFolderAreRefused)
{
    struct Case {
        const char* script;
        const char* format;
        const char* why; // a part of the answer
    };
    // The names of links and members are compared without their leading "./", so "./x" and "x" are
    // the same place. The order in a script matters: the symbolic link comes first and the member
    // that would be written through it second. A ".." in the middle is refused even when the name
    // would end inside: the row with x and y resolves to a plain name but counts as leading out.
    // That name has 134 characters, so it is stored in a pax record and not in the header.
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
