#include "multiboot/start_hook.h"
#include "multiboot/text_lines.h"

#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

struct HookCase {
    const char* label;
    QByteArray before;
    const char* installed; // nullptr: left as it is
    const char* removed;
};

TEST(StartHook, InstallAddsTheLineOnceAndRemovalEmptiesLoaderLines)
{
    const HookCase cases[] = {
        {"shell script", "#!/bin/sh\n/bin/start\n", "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n/bin/start\n",
         "#!/bin/sh\n/bin/start\n"},
        {"no shebang first", "/bin/start\n/bin/more\n", "/var/etc/tkboot || /tmp/tkp\n/bin/start\n/bin/more\n",
         "/bin/start\n/bin/more\n"},
        {"shebang with options", "#!/bin/sh -e\nx\n", "#!/bin/sh -e\n/var/etc/tkboot || /tmp/tkp\nx\n",
         "#!/bin/sh -e\nx\n"},
        {"CR LF ends", "#!/bin/sh\r\n/bin/start\r\n", "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n/bin/start\n",
         "#!/bin/sh\n/bin/start\n"},
        {"installed already", "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n/bin/start\n", nullptr,
         "#!/bin/sh\n\n/bin/start\n"},
        {"inside a longer line", "#!/bin/sh\n( /var/etc/tkboot || /tmp/tkp ) &\n", nullptr, "#!/bin/sh\n\n"},
        {"comment naming the loader", "#!/bin/sh\n# tkboot was here\n/bin/start\n",
         "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n# tkboot was here\n/bin/start\n", "#!/bin/sh\n\n/bin/start\n"},
        {"last line without LF", "#!/bin/sh\n/bin/start", "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n/bin/start\n",
         "#!/bin/sh\n/bin/start\n"},
        {"empty file", "", "/var/etc/tkboot || /tmp/tkp\n", ""},
        // Lines in the firmware's own code page come back as their bytes.
        {"Windows-1252 comment", "#!/bin/sh\n# f\xfcr die Box \x80\n/bin/start\n",
         "#!/bin/sh\n/var/etc/tkboot || /tmp/tkp\n# f\xfcr die Box \x80\n/bin/start\n",
         "#!/bin/sh\n# f\xfcr die Box \x80\n/bin/start\n"},
    };
    for (const HookCase& c : cases) {
        const QStringList lines = splitTextLines(c.before);
        const std::optional<QByteArray> installed = withBootHook(lines);
        if (c.installed) {
            EXPECT_EQ(installed, std::optional<QByteArray>(c.installed)) << c.label;
        } else {
            EXPECT_FALSE(installed) << c.label;
        }
        EXPECT_EQ(withoutLoader(lines), QByteArray(c.removed)) << c.label;
        // Installing twice adds nothing more.
        if (installed) {
            EXPECT_FALSE(withBootHook(splitTextLines(*installed))) << c.label;
        }
    }
}

} // namespace
} // namespace tk::multiboot
