/*
 * Checks by name alone which files a transfer takes. Receiving and sending have separate rules,
 * each with and without the timer list; names from the box must also be bare, and names put into
 * an FTP command may hold no line break or NUL. The satellite list is looked up by a function of
 * its own, as neither transfer rule selects it.
 */
#include "settings/selection.h"

#include <gtest/gtest.h>

namespace tk::settings {
namespace {

// A file name with the four answers expected for it. The rows show that letter case matters
// ("services" is taken, "SERVICES" is not), that copies such as "services.org" or "bakservices"
// are left out, and that "config" is received but not sent.
struct SelectionCase {
    const char* name;
    bool received;          // timer list included / left out
    bool receivedNoTimer;
    bool sent;
    bool sentNoTimer;
};

// One row per name: what each transfer does with it, with the timer list ticked and not.
const SelectionCase kSelection[] = {
    {"userbouquet.abc123.tv", true, true, true, true},
    {"bouquets.radio", true, true, true, true},
    {"services", true, true, true, true},
    {"userbouquet.abc123.tv.bak", false, false, false, false},
    {"services.org", false, false, false, false},
    {"bakservices", false, false, false, false},
    {"config", true, true, false, false},
    {"registry", true, true, false, false},
    {"playlist", true, true, false, false},
    {"timeOffsetMap", true, true, false, false},
    {"timeoffsetmap", false, false, false, false},
    {"timer", true, false, true, false},
    {"timers.xml", true, false, true, false},
    {"timer.bak", false, false, false, false},
    {"Timer", false, false, false, false},
    {"userBouquet.tv", false, false, false, false},
    {"SERVICES", false, false, false, false},
    {"satellites.xml", false, false, false, false},
    {"epgcache", false, false, false, false},
};

TEST(SettingsSelection, ReceiveAndSendFollowTheirWords)
{
    for (const SelectionCase& c : kSelection) {
        const QString name = QString::fromLatin1(c.name);
        // The second argument says whether the timer list is ticked; it changes the answer only
        // for "timer" and "timers.xml".
        EXPECT_EQ(receiveSelects(name, true), c.received) << c.name;
        EXPECT_EQ(receiveSelects(name, false), c.receivedNoTimer) << c.name;
        EXPECT_EQ(sendSelects(name, true), c.sent) << c.name;
        EXPECT_EQ(sendSelects(name, false), c.sentNoTimer) << c.name;
    }
}

TEST(SettingsSelection, OnlyBareNamesFromTheBoxAreUsed)
{
    // A name with a separator or ".." could lead out of the folder it is joined to. The backslash
    // counts as a separator too, and control characters are refused, while a blank is fine. NUL is
    // added as a QChar because a string literal would end there.
    const struct {
        QString name;
        bool bare;
    } cases[] = {
        {"userbouquet.tv", true},
        {"name with blank", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../services", false},
        {"sub/services", false},
        {"..\\services", false},
        {QString("serv\rices"), false},
        {QString("services\n"), false},
        {QString("serv") + QChar(u'\0') + "ices", false},
        {QString("serv") + QChar(0x1b) + "ices", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBareName(c.name), c.bare) << c.name.toStdString();
}

TEST(SettingsSelection, FtpRefusesLineBreaksAndNul)
{
    // Blanks, # and % do not end an FTP command line, but a line break does, and the rest would be
    // read as a new command.
    EXPECT_TRUE(travelsInFtpCommand("user bouquet #1 %.tv"));
    EXPECT_FALSE(travelsInFtpCommand(QString("bouquet\r\nDELE x")));
    EXPECT_FALSE(travelsInFtpCommand(QString("bouquet\n")));
    EXPECT_FALSE(travelsInFtpCommand(QString("bouquet") + QChar(u'\0')));
}

TEST(SettingsSelection, SatelliteListIsFoundInAnyLetterCase)
{
    EXPECT_EQ(findSatelliteList({"a.xml", "satellites.xml"}), "satellites.xml");
    // The lower-case spelling is preferred even if another stands before it. Another spelling is a
    // fallback and comes back as written, so that the file can be found by it.
    EXPECT_EQ(findSatelliteList({"Satellites.XML", "satellites.xml"}), "satellites.xml");
    EXPECT_EQ(findSatelliteList({"cables.xml", "SATELLITES.xml"}), "SATELLITES.xml");
    EXPECT_EQ(findSatelliteList({"cables.xml", "satellites.xml.bak"}), "");
    EXPECT_EQ(findSatelliteList({}), "");
}

} // namespace
} // namespace tk::settings
