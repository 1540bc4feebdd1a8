// The box's telnet login and shell, seen by a client doing what the program does.
#include "clients.h"
#include "fakebox/fakebox.h"

#include <gtest/gtest.h>

using namespace tk::fakeboxtest;

// Logs in to a freshly started box over telnet, either in one call or by waiting for each question
// and typing the answer, and reads the shell's output back. Output lines end in a carriage return
// and a line feed, as a terminal sends them, so the expected texts do too. Box options change the
// user, the password or the course of the login, and must be set before the box starts.
TEST(FakeBoxLogin, LogsInSetsThePromptAndRunsCommands)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    TelnetClient t(box->address());
    ASSERT_TRUE(t.login("root", "quilpane")) << t.text();
    EXPECT_NE(t.text().find("login: "), std::string::npos);

    EXPECT_EQ(t.command("echo hello"), "hello\r\n");
    std::string home = t.command("pwd");
    EXPECT_NE(home, "/\r\n");
    // rfind with position 0 can match only at the start, so this asks for an absolute path.
    EXPECT_EQ(home.rfind("/", 0), 0u) << home;
    EXPECT_EQ(t.command("uname -r").rfind("2.4.", 0), 0u);
    // The first number after Uid: is the real user id of grep itself, inherited from the shell; a
    // count of 1 means it is 0.
    EXPECT_EQ(t.command("grep -c '^Uid:[[:space:]]*0[[:space:]]' /proc/self/status"), "1\r\n"); // root
}

TEST(FakeBoxLogin, RefusesWrongPasswordsAndTheRefuseOption)
{
    TK_REQUIRE_FAKEBOX();
    struct Case {
        const char* name;
        bool refuseLogin;
        const char* password;
    };
    // The second case sends the right password, so only the option can cause the refusal.
    for (Case c : {Case{"wrong password", false, "not-it"}, Case{"refusing box", true, "quilpane"}}) {
        SCOPED_TRACE(c.name);
        tk::FakeBox::Options o;
        o.refuseLogin = c.refuseLogin;
        auto box = tk::FakeBox::up(o);
        TelnetClient t(box->address());
        ASSERT_TRUE(t.waitFor("login"));
        t.send("root\r");
        ASSERT_TRUE(t.waitFor("Password"));
        t.send(std::string(c.password) + "\r");
        EXPECT_TRUE(t.waitFor("Login incorrect")) << t.text();
    }
}

TEST(FakeBoxLogin, NoPasswordOptionSkipsThePasswordQuestion)
{
    TK_REQUIRE_FAKEBOX();
    tk::FakeBox::Options o;
    o.noPasswordPrompt = true;
    auto box = tk::FakeBox::up(o);
    TelnetClient t(box->address());
    ASSERT_TRUE(t.waitFor("login"));
    t.send("root\r");
    ASSERT_TRUE(t.waitFor("> ")) << t.text(); // the box's own prompt
    // Checked once the prompt is there, when a password question would already be in the text.
    EXPECT_EQ(t.text().find("Password"), std::string::npos);
    t.command("PS1=\"TK>\"");
    EXPECT_EQ(t.command("echo in"), "in\r\n");
}

TEST(FakeBoxLogin, OtherUserAndPassword)
{
    TK_REQUIRE_FAKEBOX();
    tk::FakeBox::Options o;
    o.user = "admin";
    o.password = "s3cret word";
    auto box = tk::FakeBox::up(o);
    TelnetClient t(box->address());
    ASSERT_TRUE(t.login("admin", "s3cret word")) << t.text();
    EXPECT_EQ(t.command("grep -c '^Uid:[[:space:]]*0[[:space:]]' /proc/self/status"), "1\r\n"); // root
    EXPECT_EQ(ftpDownload(ftpUrl(box->address(), "/etc/tksim/release"), "admin", "s3cret word").code, 0);
}
