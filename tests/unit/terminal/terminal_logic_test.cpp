// The terminal window's logic without a box: listing lines, the automatic login and the
// tracking of a typed "cd".
#include "terminal/auto_login.h"
#include "terminal/dir_entry.h"
#include "terminal/typed_line.h"

#include <gtest/gtest.h>

#include <optional>

using tk::AutoLogin;
using tk::DirEntry;

namespace {

// A listing line with the size in characters 44 to 55 and the name from character 57 on.
QString listingLine(const char* modeAndOwner, const char* size, const char* name)
{
    return QString::fromLatin1(modeAndOwner).leftJustified(43, QLatin1Char(' '), true)
           + QString::fromLatin1(size).rightJustified(12) + QLatin1Char(' ') + QLatin1String(name);
}

} // namespace

TEST(DirEntryTest, ListingLinesGiveKindPermissionsSizeAndName)
{
    struct Case {
        QString line;
        unsigned char kind;
        const char* permissions;
        const char* size;
        const char* name;
    } cases[] = {
        {listingLine("drwxr-xr-x    2 0     0", "4096", "platform dir"), DirEntry::Folder, "755",
         "        4096", "platform dir"},
        {listingLine("lrwxrwxrwx    1 0     0", "7", "sh -> busybox"), DirEntry::Link, "777",
         "           7", "sh -> busybox"},
        {listingLine("-rwxr-----    1 2001  2001", "21188", "bk"), DirEntry::Executable, "740",
         "       21188", "bk"},
        {listingLine("-rw------x    1 2001  2001", "12", "x"), DirEntry::Executable, "601",
         "          12", "x"},
        {listingLine("-rw-r--r--    1 0     0", "512", "goc"), DirEntry::File, "644",
         "         512", "goc"},
        {listingLine("crw-rw-rw-    1 0     0", "1,   3", "null"), DirEntry::File, "666",
         "      1,   3", "null"},
        // Short lines: what lies beyond their end is absent.
        {QStringLiteral("-rwx"), DirEntry::Executable, "700", "", ""},
        {QStringLiteral("total 12"), DirEntry::File, "000", "", ""},
        {QStringLiteral("d"), DirEntry::Folder, "000", "", ""},
        {QString(), DirEntry::File, "000", "", ""},
        {QStringLiteral("-rw-r--r--").leftJustified(47, QLatin1Char(' ')) + QStringLiteral("512"),
         DirEntry::File, "644", "    512", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const DirEntry e = tk::parseDirEntry(c.line);
        EXPECT_EQ(e.Kind, c.kind);
        EXPECT_EQ(e.Permissions, QLatin1String(c.permissions));
        EXPECT_EQ(e.Size, QLatin1String(c.size));
        EXPECT_EQ(e.Name, QLatin1String(c.name));
    }
}

TEST(TypedLineTest, EnterAfterCdGivesTheFolderToFollow)
{
    struct Case {
        const char* typed;          // \r ends the line, \b removes a character
        std::optional<QString> folder;
        const char* left;           // what the line holds afterwards
    } cases[] = {
        {"cd\r", QStringLiteral("/"), ""},
        {"cd /tmp\r", QStringLiteral("/tmp"), ""},
        {"cd ../var/etc\r", QStringLiteral("../var/etc"), ""},
        {"ls /abcd/x\r", QStringLiteral("/abcd/x"), ""},  // holds "cd": taken as a change
        {"ls -l\r", std::nullopt, ""},
        {"cdx\b\b\b\bls\r", std::nullopt, ""},             // Backspace on an empty line
        {"cd /tmpx\b\r", QStringLiteral("/tmp"), ""},
        {"\b\bcd /var", std::nullopt, "cd /var"},          // no Enter yet
        {"cd /a\rcd /b", QStringLiteral("/a"), "cd /b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        tk::TypedLine line;
        std::optional<QString> followed;
        for (const char* p = c.typed; *p; ++p)
            if (const auto folder = line.type(*p))
                followed = folder;
        EXPECT_EQ(followed, c.folder);
        EXPECT_EQ(line.text(), QLatin1String(c.left));
    }
}

TEST(ChunkLinesTest, SplitsAtLineFeeds)
{
    EXPECT_EQ(tk::chunkLines("a\r\nb"), (QList<QByteArray>{"a\r", "b"}));
    EXPECT_EQ(tk::chunkLines("a\n\nb\n"), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(tk::chunkLines("tkbox login: "), (QList<QByteArray>{"tkbox login: "}));
}

namespace {

using A = AutoLogin::Answer;

QList<A> feed(AutoLogin& login, std::initializer_list<const char*> chunks)
{
    QList<A> answers;
    for (const char* chunk : chunks)
        answers += login.inspect(chunk);
    return answers;
}

} // namespace

TEST(AutoLoginTest, AnswersTheDialogueOnce)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> chunks;
        QList<A> answers;
        AutoLogin::Step step;
    } cases[] = {
        {"whole dialogue", {"\r\ntkbox login: ", "root\r\n", "Password: ", "\r\n", "tkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"all in one chunk", {"tkbox login: x\r\nPassword: \r\ntkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"no password asked", {"tkbox login: ", "root\r\n", "tkbox:~ > "},
         {A::UserName, A::StartFolder}, AutoLogin::Step::Done},
        {"refused: the second login prompt is not answered",
         {"tkbox login: ", "root\r\nPassword: ", "\r\nLogin incorrect\r\n", "tkbox login: ", "Password: "},
         {A::UserName, A::Password, A::Refused}, AutoLogin::Step::Refused},
        {"a second Password prompt gets nothing", {"login: ", "Password: ", "\r\nPassword: "},
         {A::UserName, A::Password}, AutoLogin::Step::AwaitPrompt},
        {"Password before login gets nothing", {"Password: ", "login: "}, {A::UserName},
         AutoLogin::Step::AwaitPassword},
        {"prompt split over two chunks is not seen", {"login: ", "Password: ", "tkbox:~", " > "},
         {A::UserName, A::Password}, AutoLogin::Step::AwaitPrompt},
        {"nothing after the prompt is looked at", {"login: ", "Password: ", "~ >\r\nlogin: ", "login: "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoLogin login;
        EXPECT_EQ(feed(login, c.chunks), c.answers);
        EXPECT_EQ(login.step(), c.step);
        EXPECT_EQ(login.finished(), c.step == AutoLogin::Step::Done || c.step == AutoLogin::Step::Refused);
    }
}

TEST(AutoLoginTest, ThePasswordsEchoIsTakenOutUntilThePrompt)
{
    AutoLogin login;
    EXPECT_EQ(login.withoutPasswordEcho("tkbox login: s3cret", "s3cret"), "tkbox login: s3cret");
    feed(login, {"tkbox login: ", "root\r\nPassword: "});
    // An echoed password holding "login" is no refusal.
    EXPECT_EQ(login.withoutPasswordEcho("mylogin\r\n", "mylogin"), "\r\n");
    EXPECT_EQ(login.withoutPasswordEcho("s3cret\r\ntkbox:~ > ", "s3cret"), "\r\ntkbox:~ > ");
    EXPECT_EQ(login.withoutPasswordEcho("\r\n", ""), "\r\n");
    feed(login, {"\r\ntkbox:~ > "});
    EXPECT_EQ(login.withoutPasswordEcho("echo s3cret\r\n", "s3cret"), "echo s3cret\r\n");
}
