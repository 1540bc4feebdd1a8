/*
 * Checks the two pure steps of carrying settings over into a multiboot image: patching the start
 * script and building the shell commands for the box. The script goes in and comes out as bytes,
 * with one switch for each rule, while the commands are compared as a whole list because their
 * order matters. Nothing is run on a box here.
 */
#include "multiboot/carry_over_rules.h"

#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

struct PatchCase {
    const char* label;
    QByteArray script;
    bool jffs2Rule;
    bool hookRule;
    QByteArray patched;
};

// The `-f` test lets the script go on quietly where the merge program is absent.
const QByteArray kHook = "[ -f /bin/CJ_merge ] && /bin/CJ_merge\n";
const QByteArray kRemoved = "# Line removed by Tunerkeeper Ovix\n";

TEST(CarryOver, StartScriptGetsTheHookOnceAndLosesItsJffs2Mounts)
{
    // When one line holds both the init call and a jffs2 mount, the hook goes in before it and the
    // marker replaces the whole line. The result always ends in LF, even for an empty script.
    // Bytes such as \xfc and \xff are not valid UTF-8 here, so a round trip through text would
    // change them.
    const PatchCase cases[] = {
        {"no init line: no hook", "#!/bin/sh\n/bin/start\n", true, true, "#!/bin/sh\n/bin/start\n"},
        {"hook before the first init line only", "a\n/var/etc/init\nb\n. /var/etc/init x\n", false, true,
         "a\n" + kHook + "/var/etc/init\nb\n. /var/etc/init x\n"},
        {"existing merge line: no second hook", "/var/etc/init\n# runs /bin/CJ_merge\n", false, true,
         "/var/etc/init\n# runs /bin/CJ_merge\n"},
        {"init and jffs2 on one line", "mount -t jffs2 /dev/mtdblock/1 /var && /var/etc/init\n", true, true,
         kHook + kRemoved},
        {"every jffs2 mount goes", "mount -t jffs2 a /var\nx\nmount -t jffs2 b /c\n", true, false,
         kRemoved + "x\n" + kRemoved},
        {"jffs2 rule off keeps the mounts", "mount -t jffs2 a /var\n/var/etc/init\n", false, true,
         "mount -t jffs2 a /var\n" + kHook + "/var/etc/init\n"},
        {"CR LF become LF", "#!/bin/sh\r\n/var/etc/init\r\n", false, true, "#!/bin/sh\n" + kHook + "/var/etc/init\n"},
        {"last line without LF", "x\n/var/etc/init", false, true, "x\n" + kHook + "/var/etc/init\n"},
        {"empty script", "", true, true, "\n"},
        {"lines in another code page keep their bytes", "# Start f\xfcr \xe9\n/var/etc/init \xff\n", true, true,
         "# Start f\xfcr \xe9\n" + kHook + "/var/etc/init \xff\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patchStartScript(c.script, c.jffs2Rule, c.hookRule), c.patched) << c.label;
}

TEST(CarryOver, CommandsQuoteTheImageFolder)
{
    const QStringList commands = carryOverCommands(QStringLiteral("/hdd/tkboot/It's-mine"));
    // Inside single quotes an apostrophe cannot be escaped, so the quote is closed, `\'` added and
    // the quote opened again. `bin` leaves its quote open for each command to close.
    const QString bin = QStringLiteral("'/hdd/tkboot/It'\\''s-mine/bin/");
    // `rm -rf` comes before `mkdir` so that the folder starts out empty. The wildcards stay
    // outside the quotes for the shell to expand; they also copy `config`, which is removed again
    // because it is kept as `CJ_old`.
    EXPECT_EQ(commands, (QStringList{
                            "chmod 755 " + bin + "CJ_merge'",
                            "rm -rf " + bin + "CJ_'",
                            "mkdir " + bin + "CJ_'",
                            "cp /var/tuxbox/config/enigma/config " + bin + "CJ_old'",
                            "cp /var/tuxbox/config/enigma/* /var/tuxbox/config/enigma/*.* " + bin + "CJ_/'",
                            "rm -f " + bin + "CJ_/config'",
                            "cp /var/etc/satellites.xml " + bin + "CJ_/'",
                        }));
}

} // namespace
} // namespace tk::multiboot
