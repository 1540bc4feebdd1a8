#include "flash/save_image_dialog.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

struct ScriptedChooser : SaveFileChooser {
    std::optional<QString> answer;
    std::vector<SaveFileQuestion> asked;
    std::optional<QString> chooseSaveFile(const SaveFileQuestion& q) override
    {
        asked.push_back(q);
        return answer;
    }
};

QString text(int n) { return QStringLiteral("text %1").arg(n); }

TEST(SaveImageDialog, OffersTheNameInTheLastFolderAndRemembersTheChosenFolder)
{
    ScriptedChooser chooser;
    QString lastDir = QStringLiteral("/backups/");
    SaveImageDialog dialog(chooser, lastDir, text);

    chooser.answer = QStringLiteral("/elsewhere/My_Flash_Image_Backup.flash");
    ASSERT_TRUE(dialog.run(QStringLiteral("My_Flash_Image_Backup.flash")));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/elsewhere/My_Flash_Image_Backup.flash.tkz"));
    EXPECT_EQ(lastDir, QStringLiteral("/elsewhere/"));

    const SaveFileQuestion& q = chooser.asked.at(0);
    EXPECT_EQ(q.fileName, QStringLiteral("My_Flash_Image_Backup.flash"));
    EXPECT_EQ(q.folder, QStringLiteral("/backups/"));
    EXPECT_EQ(q.title, QStringLiteral("text 205"));
    EXPECT_EQ(q.filter, QStringLiteral("Dreambox backups (*.tkz)|*.tkz"));
    EXPECT_EQ(q.defaultSuffix, QStringLiteral("tkz"));

    chooser.answer = QStringLiteral("/third/mine.tkz");
    ASSERT_TRUE(dialog.run(QStringLiteral("My_Flash_Image_Backup.flash")));
    EXPECT_EQ(chooser.asked.at(1).folder, QStringLiteral("/elsewhere/"));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/third/mine.tkz"));
}

TEST(SaveImageDialog, CancelChangesNothing)
{
    ScriptedChooser chooser;
    QString lastDir = QStringLiteral("/backups/");
    SaveImageDialog dialog(chooser, lastDir, text);
    EXPECT_FALSE(dialog.run(QStringLiteral("x")));
    EXPECT_EQ(lastDir, QStringLiteral("/backups/"));
}

} // namespace
} // namespace tk
