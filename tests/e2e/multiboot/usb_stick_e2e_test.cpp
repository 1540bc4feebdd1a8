// The USB stick tools of the configuration page against the simulated receiver, whose stick
// is a whole disc on a loop device: mounting, and formatting with one partition or none
// through the box's partitioning and formatting tools, answered by the line parser.
#include "page_e2e.h"

#include "shell/controls.h"
#include "shell/simple_wait_form.h"
#include "shell/wait_form.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace tk::multiboot {
namespace {

const std::string kLun = "/dev/scsi/host0/bus0/target0/lun0";
constexpr qint64 kPartitionStart = 63 * 512;

// Answers the layout question: each time the progress window is shown modally, the next
// layout is chosen and OK pressed; what the window showed is kept.
class LayoutChooser {
public:
    LayoutChooser(TForm1& form, QList<int> layouts) : m_form(form), m_layouts(std::move(layouts))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            TWAITform* w = m_form.WAITform;
            if (QApplication::activeModalWidget() != w || m_layouts.isEmpty())
                return;
            offered << w->RGFormatusb->ItemIndex();
            heads << w->LBL1->text();
            titles << w->windowTitle();
            EXPECT_TRUE(w->RGFormatusb->isVisible());
            w->RGFormatusb->setItemIndex(m_layouts.takeFirst());
            w->ImageNameOkButton->click();
        });
        m_timer.start(5);
    }
    QList<int> offered;
    QStringList heads;
    QStringList titles;

private:
    TForm1& m_form;
    QList<int> m_layouts;
    QTimer m_timer;
};

class UsbStickE2E : public PageE2E {
protected:
    void startWithStick(bool withStick)
    {
        FakeBox::Options o;
        if (withStick) {
            o.usbFreeKb = 20000;
            o.usbImages = {"stick"};
        }
        start(o);
    }
    // The stick's image file, as the box's devices wrote it.
    QByteArray stickBytes(qint64 from, qint64 count) const
    {
        QFile f(QString::fromStdString((box->stateDir() / "usb.img").string()));
        if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
            return {};
        return f.read(count);
    }
    // Whether an ext3 file system (a journal, no extents) begins at byte `at` of the stick.
    bool ext3At(qint64 at) const
    {
        const QByteArray sb = stickBytes(at + 1024, 1024);
        auto le32 = [&](int i) { return quint32(quint8(sb[i])) | quint32(quint8(sb[i + 1])) << 8 |
                                        quint32(quint8(sb[i + 2])) << 16 | quint32(quint8(sb[i + 3])) << 24; };
        return sb.size() == 1024 && quint8(sb[56]) == 0x53 && quint8(sb[57]) == 0xEF && (le32(0x5C) & 0x4) != 0
               && (le32(0x60) & 0x40) == 0;
    }
    // The line of /proc/mounts for /mnt/usb, or empty.
    std::string mountLine() const { return box->run("grep ' /mnt/usb ' /proc/mounts").output; }
    QString freeKbytes() const
    {
        return QString::fromStdString(box->run("set -- $(df | grep /mnt/usb); echo -n $4").output);
    }
    QString mountedMessage(int head, const char* kind) const
    {
        return form().GetStr(head) + QStringLiteral(" (") + QLatin1String(kind) + QStringLiteral(").\r")
               + form().GetStr(153) + u' ' + freeKbytes() + QStringLiteral(" Kbytes");
    }
    void expectIdle()
    {
        EXPECT_EQ(program->connection().state().SfdiskStep, 0);
        EXPECT_EQ(program->connection().state().MkfsConfirm, 0);
        EXPECT_FALSE(program->connection().inOperation());
        EXPECT_FALSE(form().SimpleWaitForm->isVisible());
    }
};

TEST_F(UsbStickE2E, MountButtonTellsTheKindAndTheFreeSpace)
{
    TK_REQUIRE_FAKEBOX();
    startWithStick(true);
    // Mounted already, then unmounted by the box: both times it is told mounted.
    for (const char* before : {"true", "umount /mnt/usb"}) {
        box->run(before);
        people.asked.clear();
        form().MountUsbStick->click();
        EXPECT_EQ(messages(), QStringList{mountedMessage(142, "part1")}) << before;
        EXPECT_NE(mountLine().find(kLun + "/part1 /mnt/usb"), std::string::npos) << before;
        EXPECT_EQ(page->state().UsbFree, QStringLiteral("20000"));
        EXPECT_EQ(page->state().UsbUsed, QStringLiteral("0%"));
        expectIdle();
    }
}

TEST_F(UsbStickE2E, FormattingAnswersTheToolsAndLeavesAMountableExt3FileSystem)
{
    TK_REQUIRE_FAKEBOX();
    startWithStick(true);
    // One partition, the whole stick, then one partition again: each time a fresh file
    // system that the box mounts from the layout's device.
    LayoutChooser chooser(form(), {1, 0, 1});
    struct Step {
        const char* kind;
        qint64 fileSystemAt;
    };
    const Step steps[] = {{"part1", kPartitionStart}, {"disc", 0}, {"part1", kPartitionStart}};
    for (const Step& s : steps) {
        box->run("echo > /mnt/usb/before-format");
        people.asked.clear();
        people.answers = {Question::ResultYes};
        form().FormatUsbStick->click();

        ASSERT_EQ(people.asked.size(), 2) << s.kind;
        EXPECT_EQ(people.asked[0].message, form().GetStr(148));
        EXPECT_EQ(people.asked[0].buttons, int(Question::YesNo));
        EXPECT_EQ(people.asked[1].message, mountedMessage(150, s.kind));
        EXPECT_TRUE(people.told.isEmpty());
        EXPECT_NE(mountLine().find(kLun + "/" + s.kind + " /mnt/usb ext3"), std::string::npos) << mountLine();
        EXPECT_EQ(box->run("ls /mnt/usb").output, "lost+found\n") << s.kind;
        EXPECT_TRUE(ext3At(s.fileSystemAt)) << s.kind;
        const QByteArray table = stickBytes(446, 66);
        if (std::string(s.kind) == "part1") {
            // Partition 1: type 83 from sector 63; the other three entries empty.
            EXPECT_EQ(table.mid(4, 1).toHex(), "83");
            EXPECT_EQ(table.mid(8, 4).toHex(), "3f000000");
            EXPECT_EQ(table.mid(16, 48), QByteArray(48, '\0'));
            EXPECT_EQ(table.right(2).toHex(), "55aa");
        } else {
            EXPECT_NE(table.right(2).toHex(), "55aa");
        }
        expectIdle();
    }
    EXPECT_EQ(chooser.offered, (QList<int>{0, 1, 0})); // the choice is kept for the next time
    EXPECT_EQ(chooser.heads, QStringList(3, form().GetStr(99) + u':'));
    // The question has its own title, whichever operation used the window before.
    EXPECT_EQ(chooser.titles, QStringList(3, form().GetStr(99)));
}

TEST_F(UsbStickE2E, BusyStickIsLeftUntouched)
{
    TK_REQUIRE_FAKEBOX();
    startWithStick(true);
    LayoutChooser chooser(form(), {1, 1, 1});
    const QString busy = QStringList{form().GetStr(144), form().GetStr(145), form().GetStr(146), form().GetStr(147)}
                             .join(u'\r');
    // Each holder writes the pids that keep the stick in use into /root/holders.
    struct Case {
        std::string hold;
        std::string release;
    };
    const std::string background = " < /dev/null > /dev/null 2>&1 &";
    const std::string release = "kill $(cat /root/holders)";
    const std::string sleep = tk::FakeBox::simulationTool("sleep"); // the box has none
    const Case cases[] = {
        {"sh -c 'exec 3< /mnt/usb/tkboot/stick/imagename; echo $$ > /root/holders; exec " + sleep + " 300'" + background,
         release},
        {"sh -c 'cd /mnt/usb/tkboot; " + sleep + " 300 & echo $$ $! > /root/holders; wait'" + background, release},
        // Mounted elsewhere too, and in use there: unmounting frees /mnt/usb only.
        {"mkdir -p /tmp/also && mount " + kLun + "/part1 /tmp/also && sh -c 'cd /tmp/also; echo $$ > /root/holders; "
         "exec " + sleep + " 300'" + background,
         release + "; while ! umount /tmp/also; do " + sleep + " 0.05; done"},
    };
    for (const Case& c : cases) {
        box->run("rm -f /root/holders; " + c.hold + " while [ ! -s /root/holders ]; do " + sleep + " 0.01; done");
        const QByteArray start = stickBytes(0, 512 * 512);
        people.asked.clear();
        people.answers = {Question::ResultYes};
        form().FormatUsbStick->click();

        EXPECT_EQ(messages(), (QStringList{form().GetStr(148), busy})) << c.hold;
        EXPECT_EQ(QCryptographicHash::hash(stickBytes(0, 512 * 512), QCryptographicHash::Sha1),
                  QCryptographicHash::hash(start, QCryptographicHash::Sha1)) << c.hold;
        EXPECT_EQ(box->run("cat /mnt/usb/tkboot/stick/imagename || cat /tmp/also/tkboot/stick/imagename").output,
                  "stick\n") << c.hold;
        expectIdle();
        box->run(c.release);
        box->run("grep -q ' /mnt/usb ' /proc/mounts || mount " + kLun + "/part1 /mnt/usb");
        ASSERT_NE(mountLine().find(kLun + "/part1 /mnt/usb"), std::string::npos) << c.hold;
    }
}

TEST_F(UsbStickE2E, AbsentStickIsNeitherMountedNorWritten)
{
    TK_REQUIRE_FAKEBOX();
    startWithStick(false);
    // What a pulled stick may leave: its folder without devices.
    box->run("mkdir -p " + kLun);
    form().MountUsbStick->click();
    EXPECT_EQ(messages(), QStringList{form().GetStr(143)});

    LayoutChooser chooser(form(), {1});
    people.asked.clear();
    people.answers = {Question::ResultYes};
    form().FormatUsbStick->click();
    EXPECT_EQ(messages(), (QStringList{form().GetStr(148), form().GetStr(151)}));
    EXPECT_EQ(box->run("ls " + kLun).output, "");
    expectIdle();
}

TEST_F(UsbStickE2E, NoMeansNothingIsAskedOrSent)
{
    TK_REQUIRE_FAKEBOX();
    startWithStick(true);
    box->die(); // any connection would add a message of its own
    LayoutChooser chooser(form(), {1});
    people.answers = {Question::ResultNo};
    form().FormatUsbStick->click();
    EXPECT_EQ(messages(), QStringList{form().GetStr(148)});
    EXPECT_TRUE(chooser.offered.isEmpty());
    EXPECT_TRUE(people.told.isEmpty());
}

} // namespace
} // namespace tk::multiboot
