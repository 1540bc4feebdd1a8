/*
 * Runs the save dialog against a scripted chooser and checks the question it asks, the file name
 * it settles on and the folder it remembers. The folder lives in the caller's lastDir: a run reads
 * it as the starting folder and changes it only once a name is accepted. Cancelling and refusing
 * to replace a file both make run() return false and leave that folder alone.
 */
#include "flash/save_image_dialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tk {
namespace {

// By default it cancels the file question and refuses a replacement, so a test has to ask for
// success explicitly. Questions are kept in order for later checks.
struct ScriptedChooser : SaveFileChooser {
    std::optional<QString> answer;
    bool replace = false;
    std::vector<SaveFileQuestion> asked;
    std::vector<QString> replaceAsked;
    bool confirmReplace(const QString& fileName) override
    {
        replaceAsked.push_back(fileName);
        return replace;
    }
    std::optional<QString> chooseSaveFile(const SaveFileQuestion& q) override
    {
        asked.push_back(q);
        return answer;
    }
};

// Puts the text number into the result, so a title can be checked by number.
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

    // This reference points into the asked vector. The second run appends to that vector and may
    // move its elements, so q is read only before it.
    const SaveFileQuestion& q = chooser.asked.at(0);
    EXPECT_EQ(q.fileName, QStringLiteral("My_Flash_Image_Backup.flash"));
    EXPECT_EQ(q.folder, QStringLiteral("/backups/"));
    EXPECT_EQ(q.title, QStringLiteral("text 205"));
    EXPECT_EQ(q.filter, QStringLiteral("Dreambox backups (*.tkz)|*.tkz"));
    EXPECT_EQ(q.defaultSuffix, QStringLiteral("tkz"));

    chooser.answer = QStringLiteral("/third/mine.tkz");
    ASSERT_TRUE(dialog.run(QStringLiteral("My_Flash_Image_Backup.flash")));
    // The second question starts in the folder of the first answer, which shows that lastDir is
    // read anew on each run.
    EXPECT_EQ(chooser.asked.at(1).folder, QStringLiteral("/elsewhere/"));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/third/mine.tkz"));
}

TEST(SaveImageDialog, TheFirstDialogOpensInTheHomeFolder)
{
    ScriptedChooser chooser;
    QString lastDir;
    SaveImageDialog dialog(chooser, lastDir, text);
    // The run is cancelled because no answer is set, but its question is recorded all the same. An
    // empty lastDir stands for no folder remembered yet.
    EXPECT_FALSE(dialog.run(QStringLiteral("x")));
    EXPECT_EQ(chooser.asked.at(0).folder, QDir::homePath());
}

TEST(SaveImageDialog, CancelChangesNothing)
{
    ScriptedChooser chooser;
    QString lastDir = QStringLiteral("/backups/");
    SaveImageDialog dialog(chooser, lastDir, text);
    EXPECT_FALSE(dialog.run(QStringLiteral("x")));
    EXPECT_EQ(lastDir, QStringLiteral("/backups/"));
}

TEST(SaveImageDialog, AsksBeforeReplacingAFileThatOnlyTheAddedExtensionNames)
{
    QTemporaryDir dir;
    const QString offered = QStringLiteral("My_Flash_Image_Backup.flash");
    const QString chosen = dir.filePath(offered);
    // Only the name with .tkz exists on disk. The chooser returns the name without it, so its own
    // overwrite check would not have noticed the clash, and the dialog must ask once the extension
    // is added.
    QFile existing(chosen + QStringLiteral(".tkz"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    ScriptedChooser chooser;
    QString lastDir;
    SaveImageDialog dialog(chooser, lastDir, text);
    chooser.answer = chosen;
    EXPECT_FALSE(dialog.run(offered));
    EXPECT_EQ(chooser.replaceAsked, std::vector<QString>{chosen + QStringLiteral(".tkz")});
    EXPECT_TRUE(lastDir.isEmpty());

    chooser.replace = true;
    EXPECT_TRUE(dialog.run(offered));
    EXPECT_EQ(dialog.fileName(), chosen + QStringLiteral(".tkz"));

    // A name the dialog itself checked is not asked about again.
    chooser.answer = existing.fileName();
    chooser.replaceAsked.clear();
    EXPECT_TRUE(dialog.run(offered));
    EXPECT_TRUE(chooser.replaceAsked.empty());
}

} // namespace
} // namespace tk
