#include "connection/clean_str_to_int.h"
#include "connection/line_parser.h"
#include "recording_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using tk::LineParser;
using tk::RunState;
using Lines = std::vector<std::string>;

namespace {

// The parser works on the state and sink of this object, so both are declared before it and are
// constructed first. The observer captures this; a copied Harness would go on writing into the
// lines of the one it was copied from.
struct Harness {
    RunState state;
    RecordingSink sink;
    LineParser parser{state, sink};
    Lines lines;
    Harness()
    {
        // Collects the lines as the parser cuts them, with a CR before the line end still in
        // place.
        parser.lineObserver = [this](const std::string& l) { lines.push_back(l); };
    }
    void feed(const std::vector<std::string>& chunks)
    {
        for (const auto& c : chunks)
            parser.feed(c);
    }
};

struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;
    Lines lines;
    // Text still waiting for its line end after the last chunk, as TelnetCarry gives it.
    std::string heldBack;
};

} // namespace

// A line ends at LF and keeps its CR. A second LF directly after the first belongs to the same
// line end, even when it comes in the next chunk; a third one yields an empty line. TK> counts as
// a line without any line end, since the box sends nothing more until it gets a command. The NUL
// row passes a length of 6 because the literal would otherwise end at the NUL.
TEST(LineParserSplit, ChunksBecomeLines)
{
    const std::vector<SplitCase> cases = {
        {"crlf", {"abc\r\ndef\r\n"}, {"abc\r", "def\r"}, ""},
        {"lf lf gives no empty line", {"a\n\nb\n"}, {"a", "b"}, ""},
        {"lf lf lf gives one empty line", {"a\n\n\nb\n"}, {"a", "", "b"}, ""},
        {"prompt as last piece", {"abc\r\nTK>"}, {"abc\r", "TK>"}, ""},
        {"partial line held back", {"TK>\r\nxyz"}, {"TK>\r"}, "xyz"},
        {"marker split over two chunks", {"--- Bk", "j END\r\n"}, {"--- Bkj END\r"}, ""},
        {"prompt split over two chunks", {"ls\r\nT", "K>"}, {"ls\r", "TK>"}, ""},
        {"lf lf split over two chunks", {"a\n", "\nb\n"}, {"a", "b"}, ""},
        {"nul bytes dropped", {std::string("ab\0cd\n", 6)}, {"abcd"}, ""},
        {"one-byte chunks", {"x", "y", "\n", "\n", "z", "\n"}, {"xy", "z"}, ""},
    };
    for (const auto& c : cases) {
        // A new parser for each row, as a held-back rest such as "xyz" would otherwise run into
        // the next row's first line.
        Harness h;
        h.feed(c.chunks);
        EXPECT_EQ(h.lines, c.lines) << c.name;
        EXPECT_EQ(h.parser.TelnetCarry(), c.heldBack) << c.name;
    }
}

// Compares the replies and the final state instead of the lines, once for the session in one piece
// and once for single bytes.
TEST(LineParserSplit, ByteByByteEndsLikeWhole)
{
    // A prompt inside a line is interpreted as soon as it is whole, so the
    // lines may be cut differently; what the dialogue does must not change.
    const std::string session =
        "\r\nbox login: root\r\nPassword: \r\n\r\n\n\n~ # PS1=\"TK>\"\r\nTK>"
        "--- Bkj END\r\n\n\n\nTK>";
    Harness whole, bytes;
    for (Harness* h : {&whole, &bytes}) {
        // Without these two fields the parser would not treat the text as a login and would send
        // no replies.
        h->state.LoggingIn = true;
        h->state.LoginStep = 1;
    }
    whole.parser.feed(session);
    for (char c : session)
        bytes.parser.feed(std::string(1, c));
    EXPECT_EQ(bytes.sink.sent, whole.sink.sent);
    // The user name, the password and the prompt command; neither the echo nor the later prompts
    // cause a fourth reply.
    EXPECT_EQ(whole.sink.sent.size(), 3u);
    EXPECT_TRUE(whole.state.LoggedIn);
    EXPECT_TRUE(bytes.state.LoggedIn);
    EXPECT_TRUE(bytes.state.PromptSeen);
    // The session ends in TK>, which is taken without a line end, so nothing may be left waiting.
    EXPECT_TRUE(bytes.parser.TelnetCarry().empty());
}

TEST(LineParserPrompt, PromptSeenFollowsTheLastInterpretedLine)
{
    Harness h;
    // The prompt is the last line here, after "abc", and so it decides the flag.
    h.parser.feed("abc\r\nTK>");
    EXPECT_TRUE(h.state.PromptSeen);
    h.parser.feed("ls\r\n");
    EXPECT_FALSE(h.state.PromptSeen);
    // A held-back piece is not a line yet: the prompt stays seen until it ends.
    h.parser.feed("TK>\r\nxy");
    EXPECT_TRUE(h.state.PromptSeen);
    // Completes the held "xy" to the line "xyz", which is no prompt and clears the flag.
    h.parser.feed("z\r\n");
    EXPECT_FALSE(h.state.PromptSeen);
}

// The count of prompts tells a box program's end; the prompt the shell prints after it
// reports the program stopped (its job lives on) is no end.
TEST(LineParserPrompt, PromptsAreCountedButNotTheOneAfterAStoppedJob)
{
    Harness h;
    h.parser.feed("TK>echo x\r\nx\r\nTK>");
    EXPECT_EQ(h.state.PromptCount, 2u);
    h.parser.feed("/tmp/er\r\n--- Er  10 %\r\n[1]+  Stopped (signal)           /tmp/er\r\nTK>");
    EXPECT_EQ(h.state.PromptCount, 2u);
    EXPECT_TRUE(h.state.PromptSeen);
    h.parser.feed("\r\nTK>");
    EXPECT_EQ(h.state.PromptCount, 3u);
}

// Follows the login from step 1 to step 4 with one reply for each question. The questions end
// without a line end and must still be answered at once, because the box waits for the reply.
// Replies end in CR alone.
TEST(LineParserLogin, DialogueSendsUserPasswordAndPromptCommand)
{
    Harness h;
    h.state.LoggingIn = true;
    h.state.LoginStep = 1;
    h.feed({"\r\nbox login: "});
    EXPECT_EQ(h.sink.sent, (Lines{"root\r"}));
    // The box echoes the user name before it asks on; the echoed line must not be answered with
    // another reply.
    h.feed({"root\r\nPassword: "});
    EXPECT_EQ(h.sink.sent.back(), "s3cret\r");
    h.feed({"\r\n"});
    EXPECT_EQ(h.sink.sent.back(), "PS1=\"TK>\"\r");
    EXPECT_EQ(h.state.LoginStep, 4);
    // The shell's echo of the prompt command holds "TK>" but does not end the login.
    h.feed({"~ # PS1=\"TK>\"\r\n"});
    EXPECT_TRUE(h.state.LoggingIn);
    // The bare prompt ends the login: LoggingIn goes off and LoggedIn goes on, with no further
    // send.
    h.feed({"TK>"});
    EXPECT_FALSE(h.state.LoggingIn);
    EXPECT_TRUE(h.state.LoggedIn);
    EXPECT_EQ(h.sink.sent.size(), 3u);
}

// Here no line end comes at all before the prompt command is sent: the "# " of the shell is enough
// to go on after the password.
TEST(LineParserLogin, PromptWithoutLineEndAfterThePasswordGoesOn)
{
    Harness h;
    h.state.LoggingIn = true;
    h.state.LoginStep = 1;
    h.feed({"box login: ", "Password: ", "# "});
    EXPECT_EQ(h.sink.sent, (Lines{"root\r", "s3cret\r", "PS1=\"TK>\"\r"}));
    EXPECT_EQ(h.state.LoginStep, 4);
    // The echo and the real prompt share one chunk. The echoed line is passed over, and the TK>
    // behind it completes the login.
    h.feed({"PS1=\"TK>\"\r\nTK>"});
    EXPECT_TRUE(h.state.LoggedIn);
}

TEST(LineParserLogin, RefusalAndResultLines)
{
    struct Case {
        const char* line;
        bool loggingIn;
        bool loggedIn;
    };
    // The rows start at step 4, where the result is awaited. A line holding the prompt command
    // does not end the login even with another TK> behind it, and an unrelated line such as "motd"
    // leaves both flags as they were.
    const std::vector<Case> cases = {
        {"Login incorrect\r\n", false, false},
        {"incorrect TK>\r\n", false, true}, // both tests run, the second wins
        {"PS1=\"TK>\"TK>\r\n", true, false},
        {"motd\r\n", true, false},
    };
    for (const auto& c : cases) {
        Harness h;
        h.state.LoggingIn = true;
        h.state.LoginStep = 4;
        h.parser.feed(c.line);
        EXPECT_EQ(h.state.LoggingIn, c.loggingIn) << c.line;
        EXPECT_EQ(h.state.LoggedIn, c.loggedIn) << c.line;
    }
}

// The line fits two dialogues: "Bkj END" would finish the first backup phase and "login" answers
// step 1. Only the login may move, from 1 to 2, while BackupState stays at 1.
TEST(LineParserLogin, HasPriorityOverRunStateFields)
{
    Harness h;
    h.state.LoggingIn = true;
    h.state.LoginStep = 1;
    h.state.BackupState = 1;
    h.parser.feed("--- Bkj END login\r\n");
    EXPECT_EQ(h.state.BackupState, 1);
    EXPECT_EQ(h.state.LoginStep, 2);
}

namespace {

// One row of a branch test: setup puts the run state into the wanted phase, the lines follow in
// order, and check looks at what they left behind.
struct BranchCase {
    const char* name;
    std::function<void(RunState&)> setup;
    std::vector<std::string> lines;
    std::function<void(const Harness&)> check;
};

// Feeds the lines one by one, each with CR LF added, so rows are written without line ends and a
// "TK>" row reaches the parser as a prompt followed by a line end.
void runBranchCases(const std::vector<BranchCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.setup(h.state);
        for (const auto& l : c.lines)
            h.parser.feed(l + "\r\n");
        c.check(h);
    }
}

} // namespace

// BackupState goes from 1 through the Bkj part to 2, through the Bkc part to 3, and to -1 on an
// error line. The END lines move the state but not the bar.
TEST(LineParserBranches, FlashDump)
{
    auto bk = [](RunState& s) { s.BackupState = 1; };
    runBranchCases({
        {"percent 7", bk, {"--- Bkj   7 %"}, [](const Harness& h) {
             EXPECT_EQ(h.sink.bars, std::vector<int>{7});
             // A percent line also counts one tick towards the next keep-alive NOOP.
             EXPECT_EQ(h.state.KeepAliveTicks, 1);
         }},
        {"percent 100", bk, {"--- Bkj 100 %"}, [](const Harness& h) { EXPECT_EQ(h.sink.bars, std::vector<int>{100}); }},
        {"end of both phases", bk, {"--- Bkj END", "--- Bkc  50 %", "--- Bkc END"}, [](const Harness& h) {
             EXPECT_EQ(h.state.BackupState, 3);
             EXPECT_EQ(h.sink.bars, std::vector<int>{50});
         }},
        {"error line", bk, {"--- Bkj  10 %", "", "*** JIMG OPEN ERROR!"}, [](const Harness& h) { EXPECT_EQ(h.state.BackupState, -1); }},
        {"percent without digit", bk, {"--- Bkj abc"}, [](const Harness& h) {
             // Text without a digit gives no number, so the bar, the tick count and the run itself
             // stay as they were.
             EXPECT_TRUE(h.sink.bars.empty());
             EXPECT_EQ(h.state.KeepAliveTicks, 0);
         }},
    });
}

// RestoreState 1 to 4 stand for the tags RejX, RejW, RecX and RecW in that order; 5 is finished
// and -1 failed. An END line moves the state on by one only if its tag belongs to the current
// phase.
TEST(LineParserBranches, BackupRestore)
{
    auto at = [](int phase) { return [phase](RunState& s) { s.RestoreState = phase; }; };
    runBranchCases({
        {"verify error in RecW", at(4), {"*** RecW  45 % VERIFY ERROR"}, [](const Harness& h) {
             // A verify error is counted but does not stop the restore, and the percentage in the
             // same line still reaches the bar.
             EXPECT_EQ(h.state.VerifyErrors, 1);
             EXPECT_EQ(h.sink.bars, std::vector<int>{45});
             EXPECT_EQ(h.state.RestoreState, 4);
         }},
        {"erase failure in any phase", at(3), {"*** JFFS ERASE FAILURE!"}, [](const Harness& h) { EXPECT_EQ(h.state.RestoreState, -1); }},
        {"reboot from any phase", at(2), {"--- REBOOT ---"}, [](const Harness& h) { EXPECT_EQ(h.state.RestoreState, 5); }},
        {"phases in turn", at(1), {"--- RejX END", "--- RejW  20 %", "--- RejW END", "--- RecX END", "--- RecW END - FINISHED OK!"},
         [](const Harness& h) {
             EXPECT_EQ(h.state.RestoreState, 5);
             EXPECT_EQ(h.sink.bars, std::vector<int>{20});
         }},
        {"only the current phase's tag counts", at(1), {"--- RejW END", "--- RecX  30 %"}, [](const Harness& h) {
             // RejW belongs to phase 2 and RecX to phase 3, so in phase 1 neither may skip a phase
             // or move the bar.
             EXPECT_EQ(h.state.RestoreState, 1);
             EXPECT_TRUE(h.sink.bars.empty());
         }},
    });
}

// The Er and Wr lines write the same FlashPercent, so the number alone does not tell which phase
// it belongs to. A line without a digit keeps the old value, and so does the reboot line, which
// carries no percentage.
TEST(LineParserBranches, ImageFlash)
{
    auto er = [](RunState& s) { s.FlashRunning = true; };
    runBranchCases({
        {"erase percent", er, {"--- Er  50 %"}, [](const Harness& h) { EXPECT_EQ(h.state.FlashPercent, 50); }},
        {"verify error", er, {"*** Wr  12 % VERIFY ERROR"}, [](const Harness& h) {
             EXPECT_EQ(h.state.VerifyErrors, 1);
             EXPECT_EQ(h.state.FlashPercent, 12);
         }},
        {"reboot line alone changes nothing", er, {"--- Wr  90 %", "--- REBOOT ---"}, [](const Harness& h) { EXPECT_EQ(h.state.FlashPercent, 90); }},
        {"finish line", er, {"--- Wr 100 % - FINISHED OK!"}, [](const Harness& h) { EXPECT_EQ(h.state.FlashPercent, 100); }},
        {"no digit", er, {"--- Er  40 %", "--- Er abc"}, [](const Harness& h) { EXPECT_EQ(h.state.FlashPercent, 40); }},
    });
}

// The ends of er's phases are kept apart from the percentage, so none is lost when lines of
// both phases, or a fatal line, arrive in one chunk.
TEST(LineParserBranches, ImageFlashPhaseEnds)
{
    struct Case {
        const char* name;
        std::string chunk;
        bool eraseEnded, writeEnded;
        std::string errorLine;
        int verifyErrors;
    };
    const std::vector<Case> cases = {
        {"erase still running", "--- Er   0 %\n--- Er  96 %\n", false, false, "", 0},
        {"erase end and first write line in one chunk", "--- Er 100 %\n--- Wr   3 % - OK\n", true, false, "", 0},
        {"a write line alone ends the erase", "--- Wr  99 % - OK\n", true, false, "", 0},
        {"99 does not end the write", "--- Wr  99 % - OK\n*** Wr 100 % - VERIFY ERROR!\n", true, false, "", 1},
        {"finish line ends both", "--- Wr 100 % - OK\n--- Wr 100 % - FINISHED OK!\n", true, true, "", 0},
        {"reboot line ends the write", "\n--- REBOOT ---\n", true, true, "", 0},
        {"erase failure is not fatal", "--- Er  10 %\n\n*** MTD ERASE FAILURE!\n", false, false, "", 0},
        {"fatal line is kept", "--- Er 100 %\n\n*** IMG SIZE=0!\r\n*** MTD WRITE OPEN ERROR!\n", true, false, "*** IMG SIZE=0!", 0},
        {"no cramfs in the image is fatal", "\n*** IMG NO CRAMFS!\n", false, false, "*** IMG NO CRAMFS!", 0},
        {"a cut cramfs is fatal", "\n*** IMG CRAMFS SIZE ERROR!\n", false, false, "*** IMG CRAMFS SIZE ERROR!", 0},
        {"verify limit line is fatal", "*** Wr  42 % - VERIFY ERROR!\n\n*** TOO MANY VERIFY ERRORS!\n", true, false, "*** TOO MANY VERIFY ERRORS!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.state.FlashRunning = true;
        h.parser.feed(c.chunk);
        EXPECT_EQ(h.state.FlashEraseEnded, c.eraseEnded);
        EXPECT_EQ(h.state.FlashWriteEnded, c.writeEnded);
        EXPECT_EQ(h.state.FlashErrorLine, c.errorLine);
        EXPECT_EQ(h.state.VerifyErrors, c.verifyErrors);
    }
}

// Two errors arrive in one chunk; the first stays, since later ones may only follow from it. The
// kept text has lost its CR.
TEST(LineParserBranches, RestoreErrorLineIsKept)
{
    Harness h;
    h.state.RestoreState = 3;
    h.parser.feed("--- RecX  10 %\n\n*** CRAMFS ERASE FAILURE!\r\n\n*** CIMG OPEN ERROR!\n");
    EXPECT_EQ(h.state.RestoreState, -1);
    EXPECT_EQ(h.state.RestoreErrorLine, "*** CRAMFS ERASE FAILURE!");
}

// InstallPhase goes 1, 2, 3 with CPY and UNC and back to 0 with DONE. An error line sets it to 0
// at once with code -1.
TEST(LineParserBranches, ImageUnpack)
{
    auto at = [](int phase) { return [phase](RunState& s) { s.InstallPhase = static_cast<uint8_t>(phase); }; };
    runBranchCases({
        {"all markers", at(1), {"--- CPY", "--- UNC", "*** NOINI", "--- DONE"}, [](const Harness& h) {
             EXPECT_EQ(h.state.InstallPhase, 0);
             // The NOINI line came after UNC, in phase 3, and its code 127 outlasts DONE; in phase
             // 2 the same line leaves the code at 0.
             EXPECT_EQ(h.state.InstallCode, 127);
             EXPECT_EQ(h.state.InstallProgress, 45);
             EXPECT_EQ(h.sink.noops, 2);
         }},
        {"error in any phase", at(2), {"*** ERROR mnt sqsh"}, [](const Harness& h) {
             EXPECT_EQ(h.state.InstallPhase, 0);
             EXPECT_EQ(h.state.InstallCode, -1);
         }},
        {"NOINI before UNC is not noted", at(2), {"*** NOINI"}, [](const Harness& h) {
             EXPECT_EQ(h.state.InstallCode, 0);
             EXPECT_EQ(h.state.InstallPhase, 2);
         }},
    });
}

// The label is the part behind the last slash, so "./bin/ls" shows "ls". The prompt ends the
// listing and is not counted as a name, which leaves two lines for three fed.
TEST(LineParserBranches, TarListing)
{
    auto tar = [](RunState& s) { s.TarPhase = 1; };
    runBranchCases({
        {"names and prompt", tar, {"./bin/ls", "./etc/", "TK>"}, [](const Harness& h) {
             EXPECT_EQ(h.state.TarLinesSeen, 2);
             EXPECT_EQ(h.sink.labels, (std::vector<std::string>{"ls\r", "\r"})); // a folder line leaves its CR
             EXPECT_EQ(h.state.TarPhase, 0);
         }},
    });
}

TEST(LineParserBranches, PartitioningAndFormattingAnswers)
{
    Harness h;
    h.state.SfdiskStep = 1;
    // Four questions ending in a colon get an empty answer and the write question gets "y". Five
    // replies take the step from 1 to 6. The " x" behind the first colon must not bring a second
    // reply, and the "part1 :" after the "y" is no longer answered.
    h.feed({"part1 :", " x\r\npart2 :", "\r\npart3 :\r\npart4 :\r\nDo you want to write this to disk? [ynq] ",
            "\r\npart1 :\r\n"});
    EXPECT_EQ(h.sink.sent, (Lines{"\r", "\r", "\r", "\r", "y\r"}));
    EXPECT_EQ(h.state.SfdiskStep, 6);
    // Only the prompt shows that the program has ended, so the step goes back to 0 here.
    h.feed({"TK>"});
    EXPECT_EQ(h.state.SfdiskStep, 0);

    Harness m;
    m.state.MkfsConfirm = 1;
    // The question has no line end and is answered as soon as it is whole.
    m.feed({"Proceed anyway? (y,n) "});
    EXPECT_EQ(m.sink.sent, (Lines{"y\r"}));
    m.feed({"\r\nWriting superblocks\r\nTK>"});
    EXPECT_EQ(m.state.MkfsConfirm, 0);
}

// Ten percent lines only raise the tick count; the eleventh sends the NOOP and sets the count back
// to 0.
TEST(LineParserKeepAlive, EleventhTickSendsOneNoop)
{
    Harness h;
    h.state.BackupState = 1;
    for (int i = 1; i <= 11; ++i)
        h.parser.feed("--- Bkj " + std::to_string(i) + " %\r\n");
    EXPECT_EQ(h.sink.noops, 1);
    EXPECT_EQ(h.state.KeepAliveTicks, 0);
}

// A NOOP that throws while a marker line is handled must not lose the step: both markers still
// count, taking the phase from 1 to 3. The error text waits until it is fetched.
TEST(LineParserErrors, FailingNoopIsKeptAndTheNextLineStillCounts)
{
    Harness h;
    h.sink.failNoop = true;
    h.state.InstallPhase = 1;
    h.parser.feed("--- CPY\r\n--- UNC\r\n");
    EXPECT_EQ(h.state.InstallPhase, 3);
    auto error = h.parser.takeLineError();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("NOOP failed"), std::string::npos);
    // Fetching the error also clears it, so a second call finds none.
    EXPECT_FALSE(h.parser.takeLineError().has_value());
}

TEST(LineParserErrors, FailingNoopInPercentStepIsSwallowed)
{
    Harness h;
    h.sink.failNoop = true;
    h.state.BackupState = 1;
    // Ten ticks are already counted, so the first percent line below is the eleventh and makes the
    // failing NOOP call.
    h.state.KeepAliveTicks = 10;
    h.parser.feed("--- Bkj  30 %\r\n--- Bkj END\r\n");
    EXPECT_EQ(h.state.BackupState, 2);
    // In contrast to the marker lines above, a keep-alive failure in a percent line leaves no
    // error to fetch.
    EXPECT_FALSE(h.parser.takeLineError().has_value());
}

// Leading text is skipped and reading stops behind the first run of digits, so "x12y3" gives 12
// and not 123.
TEST(CleanStrToInt, FirstRunOfDigits)
{
    EXPECT_EQ(tk::Clean_StrToInt("  7"), 7);
    EXPECT_EQ(tk::Clean_StrToInt(" 45 %"), 45);
    EXPECT_EQ(tk::Clean_StrToInt("x12y3"), 12);
    EXPECT_EQ(tk::Clean_StrToInt("2147483647"), 2147483647);
    // No digits at all, or a value one above the largest 32-bit int, throws instead of giving 0 or
    // a wrapped number.
    for (const char* bad : {"", "abc", " - ", "2147483648"})
        EXPECT_THROW(tk::Clean_StrToInt(bad), tk::ConversionError) << bad;
}
