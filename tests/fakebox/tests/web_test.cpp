// The box's web interface: requests the program makes through the box's own wget.
#include "clients.h"
#include "fakebox/fakebox.h"

#include <gtest/gtest.h>

using namespace tk::fakeboxtest;

TEST(FakeBoxWeb, RequestsFromTheBoxAreLoggedWithDecodedQueryAndUser)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    const std::string base = "http://root:quilpane@" + box->address();
    // The quotes keep the box's shell from taking each & as the end of a command. The second
    // request has no such character and goes without them.
    auto r = box->run("wget -O /dev/null \"" + base
                      + "/cgi-bin/xmessage?timeout=360&caption=Tunerkeeper%20Ovix&body=file%20a.img\"");
    ASSERT_EQ(r.status, 0) << r.errors;
    r = box->run("wget -O /dev/null " + base + "/cgi-bin/reloadSettings");
    ASSERT_EQ(r.status, 0) << r.errors;

    auto log = box->webLog();
    // Fatal on purpose: the lines below index both entries and would read past the end of a
    // shorter log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0].refused);
    EXPECT_EQ(log[0].path, "/cgi-bin/xmessage");
    // The log holds the query after decoding, so each %20 sent above is a blank here.
    EXPECT_EQ(log[0].query, "timeout=360&caption=Tunerkeeper Ovix&body=file a.img");
    EXPECT_EQ(log[0].user, "root");
    EXPECT_EQ(log[1].path, "/cgi-bin/reloadSettings");
    EXPECT_EQ(log[1].query, "");
}

TEST(FakeBoxWeb, WrongPasswordGets401AndIsLoggedAsRefused)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    auto r = httpGet("http://" + box->address() + "/cgi-bin/admin?command=standby", "root", "wrong");
    EXPECT_EQ(r.response, 401);
    // Waiting for the entry keeps the test from depending on whether the box logs the request
    // before or after the client has its 401.
    auto log = box->waitForWebLog(1, std::chrono::seconds(5));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].refused);
    EXPECT_EQ(log[0].path, "/cgi-bin/admin");
    // The refused request named a real command, so the log must still hold nothing but the start
    // of the box.
    EXPECT_EQ(box->eventLog(), std::vector<std::string>{"up"}); // no standby happened
}

TEST(FakeBoxWeb, AdminCommandsAndReloadsAnswer)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    const std::string base = "http://" + box->address() + "/cgi-bin/";
    for (const char* path : {"admin?command=standby", "reloadSettings", "reloadUserBouquets", "reloadTimerList"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(httpGet(base + path, "root", "quilpane").response, 200);
    }
    // The event may follow the HTTP answer by a moment, hence the wait of up to two seconds.
    EXPECT_TRUE(box->waitForEvent("standby", std::chrono::seconds(2)));
    EXPECT_EQ(box->webLog().size(), 4u);
}

TEST(FakeBoxWeb, ReloadDelayOptionHoldsTheAnswerBack)
{
    TK_REQUIRE_FAKEBOX();
    tk::FakeBox::Options o;
    o.reloadDelaySeconds = 2;
    auto box = tk::FakeBox::up(o);
    // Taken after the box is up, so its start does not count towards the two seconds, and on the
    // steady clock, which changes of the system time do not move.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(httpGet("http://" + box->address() + "/cgi-bin/reloadSettings", "root", "quilpane").response, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}
