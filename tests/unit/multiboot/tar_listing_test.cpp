#include "multiboot/tar_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tk::multiboot::TarListing;

namespace {

const std::string kEchoTail = " .; echo $? > /tmp/rc";

TarListing listingOf(const std::vector<std::string>& lines)
{
    TarListing listing(kEchoTail);
    for (const std::string& line : lines)
        listing.line(line);
    return listing;
}

} // namespace

TEST(TarListing, NamesComeAfterTheEchoOfTheCommandEvenWhenTheShellWrappedIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one line", {"TK>cd '/hdd/tkboot/a' && tar -cvf '/hdd/x/img' .; echo $? > /tmp/rc\r", "./\r", "./imagename\r", "TK>"}},
        // The box's line editor breaks a command longer than the terminal is wide.
        {"wrapped", {"TK>cd '/hdd/tkboot/\xd6sterreich' && tar -cvf '/hdd/x/img' .; echo $? > /tmp\r\r", "/rc\r", "./\r",
                     "./imagename\r", "TK>"}},
        {"wrapped before a blank", {"TK>cd '/hdd/tkboot/long-name' && tar -cvf '/hdd/x/img' .; echo $?\r", " > /tmp/rc\r",
                                    "./\r", "./imagename\r", "TK>"}},
    };
    for (const Case& c : cases) {
        const TarListing listing = listingOf(c.lines);
        EXPECT_EQ(listing.names(), (QList<QByteArray>{"./", "./imagename"})) << c.name;
        EXPECT_TRUE(listing.firstOtherLine().isEmpty()) << c.name;
    }
}

TEST(TarListing, ALineThatNamesNoMemberIsKeptAsTarSaidIt)
{
    const TarListing listing = listingOf({"TK>cd '/hdd/tkboot/a' && tar -cvf '/hdd/x/img' .; echo $? > /tmp/rc\r", "./\r",
                                          "tar: Names longer than 100 chars not supported\r", "./imagename\r", "TK>"});
    EXPECT_EQ(listing.firstOtherLine(), QStringLiteral("tar: Names longer than 100 chars not supported"));
    EXPECT_EQ(listing.names(), (QList<QByteArray>{"./", "./imagename"}));
}
