// The image buttons that reach into an image's folder, against the simulated receiver: the
// boot logo upload and the terminal opened in the folder.
#include "page_e2e.h"

#include "shell/controls.h"
#include "terminal/telnet_form.h"
#include "terminal/attach_terminal.h"
#include "terminal/terminal_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tk::multiboot {
namespace {

// Uploads logo pictures and types into a terminal through the multiboot page, then looks in the
// box's folders for the result. SetUp leaves one image on the stick (row 0) and one on the disk
// (row 1), already scanned. giveLogo selects a row, scripts the file choice, presses the button
// and returns the dialog texts, so a test compares that answer and then reads the file with get.
const QByteArray kLogo = QByteArray::fromHex("000001b31402d00c") + QByteArray(3000, 'p');
// Both samples start with the four bytes 000001b3. The refused ones below miss that start: one
// differs in the fourth byte, the other ends after three.
const QByteArray kOtherLogo = QByteArray::fromHex("000001b3") + "second picture";

class ImageFolderE2E : public PageE2E {
protected:
    void SetUp() override
    {
        TK_REQUIRE_FAKEBOX();
        FakeBox::Options o;
        o.usbFreeKb = 30000;
        // The blank and the apostrophe make this name break in a shell command that does not quote
        // it.
        o.usbImages = {"it's mine"};
        o.hddFreeKb = 30000;
        o.hddImages = {"alpha"};
        start(o);
        put("/var/etc/tkboot", QByteArray(42312, 'L'));
        put("/var/etc/tkboot.cfg", "1.0\nFlashImage\nyes\nyes\n");
        form().SB_Multiboot->click();
        ASSERT_EQ(page->state().images, (QStringList{"it's mine", "alpha"}));
        people.asked.clear();
    }
    void put(const std::string& boxPath, const QByteArray& bytes)
    {
        std::filesystem::create_directories(box->path(boxPath).parent_path());
        std::ofstream(box->path(boxPath), std::ios::binary | std::ios::trunc).write(bytes.constData(), bytes.size());
    }
    // A missing file reads as an empty array, so equality with a non-empty logo also proves that
    // the file exists.
    QByteArray get(const std::string& boxPath) const
    {
        QFile f(QString::fromStdString(box->path(boxPath).string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString pcFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Returns void because ASSERT_TRUE needs that; giveLogo returns a value and so uses EXPECT.
    void select(QListWidget* list, int row)
    {
        list->setCurrentRow(row);
        ASSERT_TRUE(list->item(row)->isSelected());
    }
    // Uploads `bytes` as the logo of LB_img entry `row`; returns what the person was told.
    QStringList giveLogo(int row, const QByteArray& bytes)
    {
        select(form().LB_img, row);
        EXPECT_TRUE(form().SBlogo->isEnabled());
        people.asked.clear();
        people.choices = QStringList{pcFile(QStringLiteral("logo.m1v"), bytes)};
        form().SBlogo->click();
        return messages();
    }
};

TEST_F(ImageFolderE2E, LogoLandsInTheImageFolderAndReplacesAnEarlierOne)
{
    const std::string stickLogo = "/mnt/usb/tkboot/it's mine/root/platform/kernel/bild";
    const std::string diskLogo = "/hdd/tkboot/alpha/root/platform/kernel/bild";
    // 46 bytes, against 18 for the logo that replaces it: an upload that did not cut the old file
    // would leave a tail and fail the comparison.
    put(diskLogo, QByteArray::fromHex("000001b3") + "the earlier logo, longer than the next one");
    EXPECT_FALSE(std::filesystem::exists(box->path(stickLogo).parent_path())); // made by the upload

    EXPECT_EQ(giveLogo(0, kLogo), QStringList{form().GetStr(231)});
    ASSERT_EQ(people.offered.size(), 1);
    EXPECT_EQ(people.offered[0].title, form().GetStr(229));
    EXPECT_EQ(people.offered[0].initialFolder, form().ProgramDir);
    EXPECT_EQ(get(stickLogo), kLogo);

    EXPECT_EQ(giveLogo(1, kOtherLogo), QStringList{form().GetStr(231)});
    EXPECT_EQ(get(diskLogo), kOtherLogo);
    // The second upload must leave the other image's logo alone.
    EXPECT_EQ(get(stickLogo), kLogo);
    EXPECT_FALSE(program->connection().inOperation());
}

TEST_F(ImageFolderE2E, WhatIsNoLogoIsRefusedBeforeAnythingIsSent)
{
    // A box that answers nothing: any connection would add a message of its own.
    box->die();
    for (const QByteArray& bytes : {QByteArray::fromHex("000001b2ffff"), QByteArray::fromHex("000001")}) {
        EXPECT_EQ(giveLogo(1, bytes), QStringList{form().GetStr(230)}) << bytes.toHex().constData();
        EXPECT_TRUE(people.told.isEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(box->path("/hdd/tkboot/alpha/root")));
}

TEST_F(ImageFolderE2E, LogoForAVanishedImageFailsAndMakesNoFolder)
{
    // The image goes after the scan, so the page still lists it. An upload that made all missing
    // parent folders would bring the image folder back, which the check below rules out.
    box->run("rm -rf /hdd/tkboot/alpha");
    EXPECT_EQ(giveLogo(1, kLogo), QStringList{form().GetStr(232)});
    EXPECT_FALSE(std::filesystem::exists(box->path("/hdd/tkboot/alpha")));
    EXPECT_FALSE(program->connection().inOperation());
}

TEST_F(ImageFolderE2E, LogoGoesThroughNoLinkTheImageHolds)
{
    // Links an image may hold: its root to a folder of the running system, its kernel folder to
    // a folder on the device outside the image, the logo itself to a file outside.
    put("/hdd/outside/bild", "the user's own");
    put("/var/etc/bild", "settings");
    const char* links[] = {"root:/var/etc", "root/platform/kernel:/hdd/outside", "root/platform/kernel/bild:/hdd/outside/bild"};
    for (const char* link : links) {
        const std::string where = std::string(link).substr(0, std::string(link).find(':'));
        const std::string to = std::string(link).substr(where.size() + 1);
        namespace fs = std::filesystem;
        fs::remove_all(box->path("/hdd/tkboot/alpha/root"));
        fs::create_directories(box->path("/hdd/tkboot/alpha/root/platform/kernel"));
        fs::remove_all(box->path("/hdd/tkboot/alpha/" + where));
        fs::create_symlink(to, box->path("/hdd/tkboot/alpha/" + where));
        people.told.clear();
        const QStringList said = giveLogo(1, kLogo);
        ASSERT_EQ(said.size(), 1) << link;
        EXPECT_TRUE(said[0].startsWith(form().GetStr(232))) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QLatin1String("is a link"))) << said[0].toStdString();
        EXPECT_EQ(get("/hdd/outside/bild"), QByteArray("the user's own")) << link;
        EXPECT_EQ(get("/var/etc/bild"), QByteArray("settings")) << link;
        EXPECT_FALSE(std::filesystem::exists(box->path("/var/etc/platform"))) << link;
        EXPECT_FALSE(program->connection().inOperation());
    }
}

TEST_F(ImageFolderE2E, TerminalStartsInTheImageFolderOrInTheRootForTheRunningFlash)
{
    struct Case {
        QListWidget* list;
        int row;
        QString folder;
    };
    const Case cases[] = {
        {form().LB_img, 0, QStringLiteral("/mnt/usb/tkboot/it's mine")},
        {form().LB_inflash, 0, QStringLiteral("/")},
    };
    for (const Case& c : cases) {
        select(c.list, c.row);
        ASSERT_TRUE(form().TelnetHereSB->isEnabled());
        form().TelnetHereSB->click();
        TTelnetForm* terminal = telnetFormOf(form());
        ASSERT_NE(terminal, nullptr);
        EXPECT_EQ(terminal->StartDir(), c.folder);
        ASSERT_TRUE(waitFor([&] { return terminal->session().AutoLoginDone(); }));
        // The shell stands in the folder: a file made there by a bare name lands in it.
        terminal->session().sendToBox("echo > ./here-" + QByteArray::number(c.row) + "-" +
                                      QByteArray::number(c.list == form().LB_img) + "\r");
        const std::string made = c.folder.toStdString() + (c.folder.endsWith(u'/') ? "" : "/") + "here-" +
                                 std::to_string(c.row) + "-" + std::to_string(c.list == form().LB_img);
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(box->path(made)); })) << made;
        terminal->close();
    }
}

TEST_F(ImageFolderE2E, TerminalDoesNotStartInAnImageFolderThatIsALink)
{
    std::filesystem::remove_all(box->path("/hdd/tkboot/alpha"));
    std::filesystem::create_symlink("/var/etc", box->path("/hdd/tkboot/alpha"));
    select(form().LB_img, 1);
    form().TelnetHereSB->click();

    EXPECT_EQ(messages(), QStringList{"\"/hdd/tkboot/alpha\" is a link: the program does not go through it"});
    const TTelnetForm* terminal = telnetFormOf(form());
    EXPECT_TRUE(terminal == nullptr || !terminal->isVisible());
    EXPECT_FALSE(program->connection().inOperation());
}

TEST_F(ImageFolderE2E, TerminalStartsInFoldersWithNamesBeyondAscii)
{
    // Names the program makes, as the box holds them: UTF-8.
    for (const char* name : {"\xc3\xa9t\xc3\xa9", "\xe6\x97\xa5"}) {
        put(std::string("/hdd/tkboot/") + name + "/imagename", QByteArray(name) + '\n');
        openTerminal(form(), QStringLiteral("/hdd/tkboot/") + QString::fromUtf8(name));
        TTelnetForm* terminal = telnetFormOf(form());
        ASSERT_NE(terminal, nullptr);
        ASSERT_TRUE(waitFor([&] { return terminal->session().AutoLoginDone(); }));
        terminal->session().sendToBox("echo > ./here\r");
        const std::string made = std::string("/hdd/tkboot/") + name + "/here";
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(box->path(made)); })) << made;
        terminal->close();
    }
}

} // namespace
} // namespace tk::multiboot
