#include "restart/restart_answers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tk;

TEST(CommandAnswer, RbsStatusAndWhatTheShellSaid)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool echoed;
        std::optional<int> status;
        std::optional<QString> failure;
    };
    const std::string echo = "TK>" + withMarker("/tmp/rb", RbStatusTag).toStdString() + "\r";
    const std::vector<Case> cases = {
        {"restarted", {echo, "TK_RB_STATUS=0\r", "TK>"}, true, 0, std::nullopt},
        {"no front panel", {echo, "failed open ..\r", "TK_RB_STATUS=1\r"}, true, 1, "failed open .."},
        {"request refused", {echo, "FP_IOCTL_REBOOT sucks.\r", "TK_RB_STATUS=2\r"}, true, 2,
         "FP_IOCTL_REBOOT sucks."},
        {"not allowed to run", {echo, "/bin/sh: /tmp/rb: Permission denied\r", "TK_RB_STATUS=126\r"}, true, 126,
         "/bin/sh: /tmp/rb: Permission denied"},
        {"a box of another kind", {echo, "/tmp/rb: line 1: syntax error: unexpected \")\"", "TK_RB_STATUS=2"}, true,
         2, "/tmp/rb: line 1: syntax error: unexpected \")\""},
        {"failed without a word", {echo, "TK_RB_STATUS=9\r"}, true, 9, "rb ended with status 9"},
        {"the box went down after the echo", {echo}, true, std::nullopt, std::nullopt},
        {"late lines of the command before are not rb's", {"chmod: bad\r", "TK>", echo, "TK_RB_STATUS=0"}, true, 0,
         std::nullopt},
        {"nothing yet", {}, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        CommandAnswer answer(RbStatusTag);
        for (const std::string& line : c.lines)
            answer.line(line);
        EXPECT_EQ(answer.echoed(), c.echoed) << c.name;
        EXPECT_EQ(answer.status(), c.status) << c.name;
        EXPECT_EQ(rbFailure(answer), c.failure) << c.name;
    }
}

TEST(WebRequestStatus, WgetErrorLinesTellARefusalFromABoxGoingDown)
{
    EXPECT_EQ(wgetErrorIn("wget: server returned error: HTTP/1.0 401 Unauthorized\r"),
              QString("wget: server returned error: HTTP/1.0 401 Unauthorized"));
    EXPECT_EQ(wgetErrorIn("TK>wget -O /dev/null 'http://root:pw@1.2.3.4/x'"), std::nullopt);
    EXPECT_EQ(wgetErrorIn("Connecting to 1.2.3.4 (1.2.3.4:80)"), std::nullopt);

    struct Case {
        const char* line;
        WebAnswer answer;
    };
    // What the box's wget says, from the oldest receivers (0.60, 1.00) to the newest (1.35).
    const Case cases[] = {
        {"wget: server returned error 401: HTTP/1.0 401 Unauthorized", WebAnswer::Refused},          // 0.60
        {"wget: server returned error 404: HTTP/1.0 404 Not Found", WebAnswer::Refused},             // 0.60
        {"wget: Unable to connect to remote host (10.0.0.2): Connection refused", WebAnswer::Refused}, // 0.60
        {"wget: no response from server", WebAnswer::Restarting},                                     // 0.60, 1.00
        {"wget: server returned error 401: HTTP/1.1 401 Unauthorized", WebAnswer::Refused},           // 1.00
        {"wget: server returned error 500: HTTP/1.1 500 Internal Server Error", WebAnswer::Refused},  // 1.00
        {"wget: Unable to connect to remote host (10.0.0.2): No route to host", WebAnswer::Refused},  // 1.00
        {"wget: server returned error: HTTP/1.0 401 Unauthorized", WebAnswer::Refused},
        {"wget: server returned error: HTTP/1.0 403 Forbidden", WebAnswer::Refused},
        {"wget: server returned error: HTTP/1.0 404 Not Found", WebAnswer::Refused},
        {"wget: can't connect to remote host (10.0.0.2): Connection refused", WebAnswer::Refused},
        {"wget: bad address 'box'", WebAnswer::Refused},
        {"wget: error getting response", WebAnswer::Restarting},
        {"wget: error getting response: Connection reset by peer", WebAnswer::Restarting},
        {"wget: short read", WebAnswer::Restarting},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webAnswerOf(QString::fromLatin1(c.line)), c.answer) << c.line;
}
