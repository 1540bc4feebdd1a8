// Marker lines as a real POSIX shell prints them, the way the box's shell runs them, and the
// chaining of line observers.
#include "connection/box_marker.h"
#include "connection/line_watch.h"
#include "recording_sink.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

using namespace tk;

TEST(BoxMarker, TheShellPrintsTheStatusAndNoPieceOfTheEchoIsTakenForIt)
{
    struct Case {
        QString command;
        std::optional<int> status;
    };
    const std::vector<Case> cases = {
        {"true", 0}, {"false", 1}, {"sh -c 'exit 8'", 8}, {"/nonexistent/rb", 127}, {"", 0}};
    for (std::string_view tag : {std::string_view("TK_RB_STATUS="), std::string_view("TK_STEP12=")}) {
        for (const Case& c : cases) {
            const QString command = withMarker(c.command, tag);
            SCOPED_TRACE(command.toStdString());
            // The terminal may deliver the echo of the command line cut anywhere.
            const std::string echo = "TK>" + command.toStdString();
            EXPECT_TRUE(isMarkerEcho(echo, tag));
            for (size_t cut = 0; cut <= echo.size(); ++cut) {
                EXPECT_EQ(markerStatusIn(echo.substr(0, cut), tag), std::nullopt);
                EXPECT_EQ(markerStatusIn(echo.substr(cut), tag), std::nullopt);
            }
            QProcess sh;
            sh.start("/bin/sh", {"-c", command});
            ASSERT_TRUE(sh.waitForFinished(10000));
            const std::string out = sh.readAllStandardOutput().toStdString();
            EXPECT_EQ(markerStatusIn(out, tag), c.status) << out;
            EXPECT_FALSE(isMarkerEcho(out, tag));
        }
        EXPECT_EQ(markerStatusIn("TK>", tag), std::nullopt);
    }
    // A marker of another number is not this one's.
    EXPECT_EQ(markerStatusIn("TK_STEP12=0", "TK_STEP1="), std::nullopt);
}

TEST(LineWatch, ChainsTheObserverBeforeAndPutsItBack)
{
    RunState state;
    RecordingSink sink;
    LineParser parser(state, sink);
    std::vector<std::string> before, outer, inner;
    parser.lineObserver = [&](const std::string& l) { before.push_back(l); };
    {
        LineWatch watch(parser, [&](const std::string& l) { outer.push_back(l); });
        {
            LineWatch nested(parser, [&](const std::string& l) { inner.push_back(l); });
            parser.feed("one\n");
        }
        parser.feed("two\n");
    }
    parser.feed("three\n");
    EXPECT_EQ(before, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(outer, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"one"}));
}
