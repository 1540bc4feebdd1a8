/*
 * Feeds literal paths to two helpers: one adds .tkz to a chosen name that has no extension of its
 * own, the other cuts a path back to its folder.
 */
#include "flash/backup_file_name.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

// The offered name has a dot itself, so ".flash" must not count as an extension: choosing it
// unchanged still gains .tkz, while old.backup stays as typed.
const QString kOffered = QStringLiteral("My_Flash_Image_Backup.flash");

TEST(BackupFileName, TkzAddedOnlyWhereTheNameHasNoExtensionOfItsOwn)
{
    struct Case {
        const char* chosen;
        const char* expected;
    } cases[] = {
        {"/home/u/My_Flash_Image_Backup.flash", "/home/u/My_Flash_Image_Backup.flash.tkz"},
        {"/home/u/box", "/home/u/box.tkz"},
        {"/home/u/box.tkz", "/home/u/box.tkz"},
        {"/home/u/box.TKZ", "/home/u/box.TKZ"},
        {"/home/u/old.backup", "/home/u/old.backup"},
        {"/home/u.d/box", "/home/u.d/box.tkz"},      // a dot in the folder is no extension
        {"/home/u/.hidden", "/home/u/.hidden.tkz"},  // a leading dot is no extension
        {"/home/u/box.", "/home/u/box..tkz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withBackupExtension(QString::fromUtf8(c.chosen), kOffered),
                  QString::fromUtf8(c.expected))
            << c.chosen;
}

TEST(BackupFileName, FolderKeepsItsSeparator)
{
    // The separator stays on, so a bare file name can be appended as is. A name without a folder
    // gives an empty string, and a backslash counts as a separator too.
    EXPECT_EQ(folderWithSeparator(QStringLiteral("/home/u/b.tkz")), QStringLiteral("/home/u/"));
    EXPECT_EQ(folderWithSeparator(QStringLiteral("/b.tkz")), QStringLiteral("/"));
    EXPECT_EQ(folderWithSeparator(QStringLiteral("C:\\bk\\b.tkz")), QStringLiteral("C:\\bk\\"));
    EXPECT_EQ(folderWithSeparator(QStringLiteral("b.tkz")), QString());
}

} // namespace
} // namespace tk
