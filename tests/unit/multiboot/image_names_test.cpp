#include "multiboot/image_names.h"

#include "core/box_bytes.h"

#include <gtest/gtest.h>

namespace tk::multiboot {
namespace {

TEST(ImageNames, CheckStringTrimsAndReplacesWhatTheShellActsOn)
{
    struct Case {
        QString in, out;
    };
    // Blanks and control characters at the ends are cut before the inner ones become dashes, so "
    // my image  " gets one dash and not five. The closing \x7f of the sixth row is not cut like
    // \x1f but turns into a dash.
    const Case cases[] = {
        {"  my image  ", "my-image"},
        {"\t\r\nname\x01\x1f", "name"},
        {"a_b&c", "a-b-c"},
        {"(v1.2)", "-v1.2-"},
        {"keep-.={}AZaz09", "keep-.={}AZaz09"},
        {"in\x01side\x7f", "in-side-"},
        {QString::fromUtf8("Bild\xc3\xa4r \xe2\x82\xac"), QString::fromUtf8("Bild\xc3\xa4r-\xe2\x82\xac")},
        {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckString(c.in), c.out) << c.in.toStdString();
    // Every character of the shell's list, one by one.
    for (QChar ch : QStringLiteral(" !\"#$%&'*+,/:<>?@\\^_()[];`|~"))
        EXPECT_EQ(CheckString(u'a' + QString(ch) + u'b'), QStringLiteral("a-b")) << int(ch.unicode());
}

TEST(ImageNames, ClashesIgnoreCaseAndSkipTheOwnEntry)
{
    const QStringList images = {"alpha", "Beta", "gamma"};
    EXPECT_EQ(clashingEntry(images, "BETA"), 1);
    // The third argument is the index of the entry being renamed; without it "beta" would clash
    // with itself at 1.
    EXPECT_EQ(clashingEntry(images, "beta", 1), -1);
    EXPECT_EQ(clashingEntry(images, "delta"), -1);
    EXPECT_TRUE(namesClash("Alpha", "aLPHA"));
    EXPECT_FALSE(namesClash("alpha", "alpha2"));
}

TEST(ImageNames, NewNamesTheLoaderCannotHandleAreRefused)
{
    // The limit is inclusive: this length passes and one more character is TooLong.
    const QString longest(kMaxImageNameLength, u'x');
    struct Case {
        QString name;
        NameRefusal refusal;
    };
    const Case cases[] = {
        {"", NameRefusal::Empty},        {".", NameRefusal::Empty},
        {"..", NameRefusal::Empty},      {".hidden", NameRefusal::Hidden},
        {"ok.img", NameRefusal::None},   {longest, NameRefusal::None},
        {longest + u'x', NameRefusal::TooLong},
        // Counted in the bytes the box stores.
        {QString(16, QChar(0xe4)), NameRefusal::TooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf(c.name), c.refusal) << c.name.toStdString();
}

TEST(ImageNames, EveryListedNameIsTheFoldersOwn)
{
    // As the box's ls writes the names: UTF-8 ones, one in Windows-1252 given by an older PC
    // tool, one that is neither, one holding a CR. Each is listed and goes back as its bytes.
    const QByteArray listing = "alpha\n\xc3\xa9t\xc3\xa9\ncaf\xe9\n\xe6\x97\xa5\xff\na\rb\n\xe6\x97\xa5\n";
    QList<QByteArray> lines = listing.split('\n');
    lines.removeLast();
    const QStringList names = listingNames(listing);
    ASSERT_EQ(names.size(), lines.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(toBoxBytes(names[i]), lines[i]) << i;
    EXPECT_EQ(shownBoxText(names[2]), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_TRUE(isActionableName(names[2]));
    EXPECT_EQ(names[5], QString::fromUtf8("\xe6\x97\xa5"));
}

TEST(ImageNames, NamesClashAsTheyAreShown)
{
    const QString heldCafe = fromBoxBytes("caf\xe9");
    EXPECT_TRUE(namesClash(heldCafe, QString::fromUtf8("CAF\xc3\x89")));
    EXPECT_EQ(clashingEntry({"alpha", heldCafe}, QString::fromUtf8("caf\xc3\xa9")), 1);
    EXPECT_FALSE(namesClash(heldCafe, "cafe"));
    // Counted in the bytes the box holds: 31 of them are one byte each.
    EXPECT_EQ(refusalOf(fromBoxBytes(QByteArray(31, '\xe9'))), NameRefusal::None);
}

} // namespace
} // namespace tk::multiboot
