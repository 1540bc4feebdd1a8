/*
 * Checks the folder rules without a window, on small files made in a temporary directory: how a
 * path is shortened for display, which file names make a folder usable, and whether a folder still
 * holds something to send.
 */
#include "settings/folder_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tk::settings {
namespace {

void touch(const QDir& dir, const QString& name)
{
    QFile f(dir.filePath(name));
    // ASSERT leaves only this helper, not the test that called it; the failure is recorded all the
    // same.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(SettingsFolderDisplay, ShowsTheStartAndTheLastPart)
{
    // The first 12 characters, then "...", then a slash and the last part: "/home/someon" + "..."
    // + "/living room".
    EXPECT_EQ(shortFolderDisplay("/home/someone/receivers/living room"), "/home/someon.../living room");
    // Shorter than 12 characters: shown whole, then "...", then its last part again.
    EXPECT_EQ(shortFolderDisplay("/lists"), "/lists.../lists");
    // Eleven characters, one below the cut, so the whole path stands before the dots.
    EXPECT_EQ(shortFolderDisplay("/srv/box/tv"), "/srv/box/tv.../tv");
}

TEST(SettingsFolderCheck, NeedsALowerCaseChannelListAndNotesTheSatelliteList)
{
    QTemporaryDir tmp;
    QDir root(tmp.path());
    // Makes one folder below root, fills it and returns what the check finds. Each case uses a
    // folder name of its own, so files of one do not count for another.
    const auto make = [&](const QString& folder, QStringList names) {
        root.mkdir(folder);
        for (const QString& n : names)
            touch(QDir(root.filePath(folder)), n);
        return checkFolder(root.filePath(folder));
    };

    FolderCheck capital = make("capital", {"Bouquet.tv", "satellites.xml"});
    EXPECT_FALSE(capital.hasChannelLists);

    FolderCheck noSatellites = make("nosat", {"userbouquet.1.tv"});
    EXPECT_TRUE(noSatellites.hasChannelLists);
    EXPECT_FALSE(noSatellites.hasSatelliteList);

    // Names the dialog's filter hides count all the same; hidden files too.
    FolderCheck full = make("full", {".services", "satellites.xml"});
    EXPECT_TRUE(full.hasChannelLists);
    EXPECT_TRUE(full.hasSatelliteList);

    // A missing folder counts as one without channel lists.
    EXPECT_FALSE(checkFolder(root.filePath("missing")).hasChannelLists);
}

TEST(SettingsSendPrecheck, TheFolderMustStillHoldSomethingToSend)
{
    QTemporaryDir tmp;
    QDir root(tmp.path());
    root.mkdir("lists");
    QDir lists(root.filePath("lists"));
    // None of these files is a channel list to send: "config" is not among the names sent, the
    // second is a backup copy, and "timer" goes along only when asked for.
    touch(lists, "config");
    touch(lists, "userbouquet.tv.bak");
    touch(lists, "timer");
    lists.mkdir("bouquets");  // a folder, not a file

    EXPECT_FALSE(folderHasSomethingToSend(lists.path(), false));
    // A timer list alone would leave the box without channel lists.
    EXPECT_FALSE(folderHasSomethingToSend(lists.path(), true));
    touch(lists, "services");
    EXPECT_TRUE(folderHasSomethingToSend(lists.path(), false));
    // The three other files and the folder stay out of the list.
    EXPECT_EQ(filesToSend(lists.path(), false), QStringList{"services"});

    EXPECT_FALSE(folderHasSomethingToSend(root.filePath("gone"), true));
    // QDir takes an empty path for the working directory, so no chosen folder must be told apart
    // from that.
    EXPECT_FALSE(folderHasSomethingToSend(QString(), true));
}

} // namespace
} // namespace tk::settings
