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
    // The first field is padded or cut to 43 characters and the size is pushed to the right of the
    // next 12. One blank follows as character 56, which puts the name at character 57.
    return QString::fromLatin1(modeAndOwner).leftJustified(43, QLatin1Char(' '), true)
           + QString::fromLatin1(size).rightJustified(12) + QLatin1Char(' ') + QLatin1String(name);
}

} // namespace

TEST(DirEntryTest, ListingLinesGiveKindPermissionsSizeAndName)
{
    // The permissions are the three rwx groups as octal digits: "rwxr-----" is 4+2+1, 4 and 0, so
    // "740". A plain file counts as Executable as soon as one x is set for anybody, as
    // "-rw------x" with "601" shows. The size keeps its padding, so a full line gives all twelve
    // characters, and the line cut short at character 50 gives the seven that are there, "
    // 512".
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
    // A bare "cd" leads to "/". In the Backspace case four \b meet three characters; the surplus
    // one must do nothing, so that "ls" is what Enter finds. A line leaves nothing behind after
    // Enter, whether or not it gave a folder.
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
        // Characters go in one by one, as from the keyboard. A folder comes back only at Enter,
        // and `followed` keeps the latest one, so "cd /a\rcd /b" still ends with "/a" while "cd
        // /b" waits in the line.
        for (const char* p = c.typed; *p; ++p)
            if (const auto folder = line.type(*p))
                followed = folder;
        EXPECT_EQ(followed, c.folder);
        EXPECT_EQ(line.text(), QLatin1String(c.left));
    }
}

TEST(ChunkLinesTest, SplitsAtLineFeeds)
{
    // Only the line feed separates and is dropped; a carriage return stays with its line. Empty
    // pieces vanish, so "a\n\nb\n" gives two lines and not four. A prompt without a line end still
    // comes out, which matters because the box waits for an answer right after it.
    EXPECT_EQ(tk::chunkLines("a\r\nb"), (QList<QByteArray>{"a\r", "b"}));
    EXPECT_EQ(tk::chunkLines("a\n\nb\n"), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(tk::chunkLines("tkbox login: "), (QList<QByteArray>{"tkbox login: "}));
}

namespace {

using A = AutoLogin::Answer;

struct Fed {
    QList<A> answers;
    QByteArray shown;
};

// The chunks as the terminal session handles them: the password's echo taken out, then
// looked at by the login.
Fed feed(AutoLogin& login, std::initializer_list<const char*> chunks, const QByteArray& password = "s3cret")
{
    Fed fed;
    for (const char* chunk : chunks) {
        const QByteArray shown = login.withoutPasswordEcho(chunk, password);
        fed.answers += login.inspect(shown);
        fed.shown += shown;
    }
    return fed;
}

} // namespace

TEST(AutoLoginTest, AnswersTheDialogueOnce)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> chunks;
        QList<A> answers;
        AutoLogin::Step step;
        QByteArray password = "s3cret";
    } cases[] = {
        {"whole dialogue", {"\r\ntkbox login: ", "root\r\n", "Password: ", "\r\n", "tkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"all in one chunk", {"tkbox login: x\r\nPassword: \r\ntkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"no password asked", {"tkbox login: ", "root\r\n", "tkbox:~ > "},
         {A::UserName, A::StartFolder}, AutoLogin::Step::Done},
        {"a Last login banner is no refusal",
         {"tkbox login: ", "root\r\n", "Password: ", "\r\n", "Last login: Sat Jan  1 00:00:07 2000 on pts/0\r\n",
          "tkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"banner and prompt in one chunk", {"login: ", "Password: ", "\r\nLast login: today\r\ntkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"a user name holding login, echoed", {"tkbox login: ", "rootlogin\r\n", "Password: ", "\r\n", "tkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"a user name holding login: and the prompt, echoed with the answer",
         {"tkbox login: ", "mylogin: \r\nPassword: ", "\r\ntkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done},
        {"a password holding the prompt's end", {"login: ", "Password: ", "\r\ntkbox:~ > "},
         {A::UserName, A::Password, A::StartFolder}, AutoLogin::Step::Done, "~ >"},
        {"refused: the second login prompt is not answered",
         {"tkbox login: ", "root\r\nPassword: ", "\r\nLogin incorrect\r\n", "tkbox login: ", "Password: "},
         {A::UserName, A::Password, A::Refused}, AutoLogin::Step::Refused},
        {"refused, told and asked again in one chunk", {"login: ", "Password: ", "\r\nLogin incorrect\r\nlogin: "},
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
        EXPECT_EQ(feed(login, c.chunks, c.password).answers, c.answers);
        EXPECT_EQ(login.step(), c.step);
        EXPECT_EQ(login.finished(), c.step == AutoLogin::Step::Done || c.step == AutoLogin::Step::Refused);
    }
}

TEST(AutoLoginTest, OnlyThePasswordsEchoRightAfterItIsTakenOut)
{
    struct Case {
        const char* name;
        QByteArray password;
        std::initializer_list<const char*> chunks;
        QByteArray shown;
    } cases[] = {
        {"echo as its own line", "s3cret", {"tkbox login: ", "root\r\nPassword: ", "s3cret\r\n", "tkbox:~ > "},
         "tkbox login: root\r\nPassword: \r\ntkbox:~ > "},
        {"echo with the prompt behind it", "s3cret", {"login: ", "Password: ", "s3cret\r\ntkbox:~ > "},
         "login: Password: \r\ntkbox:~ > "},
        {"echo holding login", "mylogin:", {"login: ", "Password: ", "mylogin:\r\n", "tkbox:~ > "},
         "login: Password: \r\ntkbox:~ > "},
        {"a password inside the banner", "e",
         {"login: ", "Password: ", "\r\n", "Enter 'help' for a list of built-in commands.\r\n", "tkbox:~ > "},
         "login: Password: \r\nEnter 'help' for a list of built-in commands.\r\ntkbox:~ > "},
        {"a password inside the prompt", "tkbox", {"login: ", "Password: ", "\r\ntkbox:~ > "},
         "login: Password: \r\ntkbox:~ > "},
        {"a line that only starts with the password", "s3", {"login: ", "Password: ", "s3cret\r\n", "~ > "},
         "login: Password: s3cret\r\n~ > "},
        {"a second line holding the password", "s3cret", {"login: ", "Password: ", "s3cret\r\n", "s3cret\r\n~ > "},
         "login: Password: \r\ns3cret\r\n~ > "},
        {"before the password was sent", "s3cret", {"tkbox login: s3cret\r\n", "s3cret\r\n"},
         "tkbox login: s3cret\r\ns3cret\r\n"},
        {"after the prompt", "s3cret", {"login: ", "Password: ", "\r\n~ > ", "s3cret\r\n"},
         "login: Password: \r\n~ > s3cret\r\n"},
        {"an empty password", "", {"login: ", "Password: ", "\r\n", "~ > "}, "login: Password: \r\n~ > "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoLogin login;
        EXPECT_EQ(feed(login, c.chunks, c.password).shown, c.shown);
        EXPECT_EQ(login.finished(), c.shown.contains("~ > "));
    }
}
