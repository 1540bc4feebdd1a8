// The structure check of firmware images: real images made by mkfs.cramfs and mksquashfs pass,
// every damaged one is refused with the part that is wrong, the squashfs superblock is read
// in each version's own layout and byte order, and only the multiboot install needs the
// squashfs part.
#include "flash/image_structure.h"

#include "box/flash_image_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tk {
namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ImageStructure : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = dir.path().toStdString();
        tkbox::makeFlashImage(work, {{"etc/init.d/rcS", "#!/bin/sh\n"}, {"bin/tool", "tool\n"}},
                              {{"lib/big", tkbox::incompressibleBytes(0x160000, 5)}}, work + "/whole.img");
        whole = readAll(work + "/whole.img");
        tkbox::makeCramfs(work, {{"bin/tool", "tool\n"}}, work + "/cramfs.img");
        cramfs = readAll(work + "/cramfs.img");
    }

    QString problemOf(const std::string& bytes, ImageUse use = ImageUse::Flash)
    {
        const std::string path = work + "/probe.img";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return imageStructureProblem(QString::fromStdString(path), use);
    }

    // The cramfs part alone, padded with erased flash up to the squashfs, then `squashfs`.
    std::string withSquashfs(const std::string& squashfs) const
    {
        return cramfs + std::string(kSquashfsOffset - cramfs.size(), '\xff') + squashfs;
    }

    QTemporaryDir dir;
    std::string work, whole, cramfs;
};

TEST_F(ImageStructure, RealImagesPass)
{
    EXPECT_EQ(problemOf(whole), QString());
    EXPECT_EQ(problemOf(cramfs), QString()) << "a cramfs part alone is a whole image";
    EXPECT_EQ(problemOf(whole.substr(0, kSquashfsOffset)), QString()) << "the file does not reach the squashfs";
}

// A cramfs larger than 0x120000 covers the place of the squashfs: the flash writes it as it is,
// the multiboot install has nothing to unpack from there.
TEST_F(ImageStructure, OnlyTheMultibootInstallNeedsTheSquashfs)
{
    tkbox::makeCramfs(work, {{"lib/big", tkbox::incompressibleBytes(0x140000, 7)}}, work + "/big.img");
    const std::string big = readAll(work + "/big.img");
    ASSERT_GT(big.size(), static_cast<size_t>(kSquashfsOffset));
    struct Case {
        const char* name;
        std::string bytes;
        const char* flash;      // "" when it passes
        const char* multiboot;  // "" when it passes
    } cases[] = {
        {"cramfs and squashfs", whole, "", ""},
        {"a large cramfs alone", big, "", "runs past byte 1179648"},
        {"a small cramfs alone", cramfs, "", "no squashfs part to install"},
        {"erased flash in the squashfs's place", withSquashfs(std::string(4096, '\xff')), "no squashfs superblock",
         "no squashfs superblock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [use, problem] : {std::pair{ImageUse::Flash, c.flash}, std::pair{ImageUse::MultibootInstall,
                                                                                        c.multiboot}}) {
            const QString found = problemOf(c.bytes, use);
            if (*problem)
                EXPECT_TRUE(found.contains(QLatin1String(problem))) << found.toStdString();
            else
                EXPECT_EQ(found, QString());
        }
    }
}

TEST_F(ImageStructure, DamagedImagesAreRefusedNamingThePart)
{
    for (const tkbox::DamagedImage& d : tkbox::damagedImages(whole)) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(problemOf(d.bytes).contains(QString::fromStdString(d.problem))) << problemOf(d.bytes).toStdString();
    }
}

std::string bigEndian(uint64_t value, int width)
{
    std::string out;
    for (int i = width - 1; i >= 0; --i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// A big-endian squashfs superblock of `major`, its size at `sizeAt`, followed by data up to
// `length` bytes in all.
std::string bigEndianSquashfs(unsigned major, int sizeAt, int sizeWidth, uint64_t bytesUsed, size_t length)
{
    std::string sb(96, '\0');
    sb.replace(0, 4, "sqsh");
    sb.replace(28, 2, bigEndian(major, 2));
    sb.replace(static_cast<size_t>(sizeAt), static_cast<size_t>(sizeWidth), bigEndian(bytesUsed, sizeWidth));
    return sb + std::string(length - sb.size(), 'd');
}

TEST_F(ImageStructure, SquashfsSizeIsReadWhereEachVersionKeepsIt)
{
    struct Case {
        const char* name;
        std::string squashfs;
        const char* problem;  // "" when it passes
    } cases[] = {
        {"version 3, whole", bigEndianSquashfs(3, 63, 8, 4096, 4096), ""},
        {"version 3, one byte short", bigEndianSquashfs(3, 63, 8, 4097, 4096), "squashfs part is cut"},
        {"version 2, whole", bigEndianSquashfs(2, 8, 4, 4000, 4096), ""},
        {"version 2, short", bigEndianSquashfs(2, 8, 4, 5000, 4096), "squashfs part is cut"},
        {"version 3, size zero", bigEndianSquashfs(3, 63, 8, 0, 4096), "impossible size"},
        {"unknown version", bigEndianSquashfs(7, 8, 4, 4000, 4096), "unknown version 7"},
        {"superblock cut", bigEndianSquashfs(3, 63, 8, 4096, 4096).substr(0, 40), "cut"},
        {"erased flash in its place", std::string(4096, '\xff'), "no squashfs superblock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString problem = problemOf(withSquashfs(c.squashfs));
        if (*c.problem)
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
        else
            EXPECT_EQ(problem, QString());
    }
}

TEST_F(ImageStructure, CramfsChecksumCountsOnlyWhereTheSuperblockCarriesOne)
{
    std::string noChecksum = cramfs;
    noChecksum[11] &= ~1;  // the flag of the checksummed superblock, big-endian
    EXPECT_EQ(problemOf(noChecksum), QString());
    noChecksum[cramfs.size() / 2] ^= 1;
    EXPECT_EQ(problemOf(noChecksum), QString()) << "without a checksum the damage cannot be seen";

    std::string littleEndian = cramfs;
    std::reverse(littleEndian.begin(), littleEndian.begin() + 4);
    EXPECT_TRUE(problemOf(littleEndian).contains(QLatin1String("little-endian")));
    EXPECT_TRUE(problemOf(std::string(4096, '\0')).contains(QLatin1String("no cramfs superblock")));

    std::string tinySize = cramfs;
    tinySize.replace(4, 4, bigEndian(75, 4));
    EXPECT_TRUE(problemOf(tinySize).contains(QLatin1String("impossible size of 75 bytes")));

    EXPECT_TRUE(imageStructureProblem(dir.filePath(QStringLiteral("missing.img")), ImageUse::Flash)
                    .contains(QLatin1String("cannot be read")));
}

} // namespace
} // namespace tk
