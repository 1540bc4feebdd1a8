// Each box resource holds the bytes of the program it names, in the build it stands for.
#include "box_resources.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(BoxResources, HoldTheProgramsOfTheirBuild)
{
    tkInitBoxResources();
    const QString dir = QStringLiteral(TK_BOX_PROGRAM_DIR);
    const char* names[][2] = {{"BK", "bk"}, {"RB", "rb"}, {"DF", "df2"}, {"CJMERGE", "cj_merge"}, {"UNC", "unc"},
                              {"TKBOOT", "tkboot"}};
    for (const auto& n : names) {
        const QByteArray embedded = fileBytes(QStringLiteral(":/box/") + n[0]);
        ASSERT_FALSE(embedded.isEmpty()) << n[0];
        EXPECT_EQ(embedded, fileBytes(dir + "/" + n[1])) << n[0];
        EXPECT_TRUE(embedded.startsWith("\x7f" "ELF")) << n[0];
    }
}

TEST(BoxResources, HoldTheScriptsAndData)
{
    tkInitBoxResources();
    const QString dir = QStringLiteral(TK_BOX_SOURCE_DIR);
    EXPECT_EQ(fileBytes(":/box/UN"), fileBytes(dir + "/un/un"));
    EXPECT_TRUE(fileBytes(":/box/UN").startsWith("#!/bin/sh\n"));
    const QByteArray keys = fileBytes(":/box/CJDATA");
    EXPECT_EQ(keys, fileBytes(dir + "/cj_merge/CJ_data"));
    EXPECT_EQ(keys.count('\n'), 31);  // 32 prefixes, no line end after the last
    EXPECT_FALSE(keys.endsWith('\n'));
    const QByteArray go = fileBytes(":/box/GO");
    EXPECT_EQ(go, fileBytes(dir + "/tkboot/go"));
    EXPECT_TRUE(go.startsWith("#!/bin/sh\n# Universal GO file - 107.4 to 108.2\n"));
    EXPECT_FALSE(go.contains('\r'));
}

// The PC side counts a loader of 40000 bytes or less as missing.
TEST(BoxResources, LoaderIsLargerThanTheMissingMark)
{
    tkInitBoxResources();
    EXPECT_GT(fileBytes(QStringLiteral(":/box/TKBOOT")).size(), 40000);
}

}  // namespace
