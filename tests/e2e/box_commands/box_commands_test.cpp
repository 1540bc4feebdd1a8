// The receiver has only its shell and a short list of tools (fakebox/receiver_tools.h): every
// command line the program sent in the end-to-end runs ("send: " lines of its debug log),
// every command of its box scripts un and go, and the hook lines it writes use nothing else.
#include "shell_commands.h"

#include "fakebox/receiver_tools.h"
#include "multiboot/carry_over_rules.h"
#include "multiboot/start_hook.h"
#include "tkboot/handover.h"
#include "tkboot/shell_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace tk::boxcommands {
namespace {

// The shell's own commands, and the box programs and scripts of ours (or of the image) that
// the program and its scripts start by their paths.
const std::set<std::string> kShellBuiltins = {"cd", "read", "exit", "return", "shift", "set", "unset", "export",
                                              "local", "eval", "trap", "wait", "true", "false", ":", ".",
                                              "break", "continue", "kill"};
const std::set<std::string> kOurPrograms = {"bk", "er", "re", "rb", "un", "unc", "df2", "tkboot", "CJ_merge",
                                            "tkp", "go", "rcS", "init"};

// Why `command` is not one the receiver can run; empty when it is.
std::string refusal(const std::string& command, const std::set<std::string>& functions)
{
    if (receiverTools().count(command) || kShellBuiltins.count(command) || functions.count(command))
        return {};
    const size_t slash = command.rfind('/');
    if (slash != std::string::npos) {
        const std::string name = command.substr(slash + 1);
        if (receiverTools().count(name) || kOurPrograms.count(name))
            return {};
        return "a program the box does not have: " + command;
    }
    return "not one of the receiver's tools: " + command;
}

// Every refused command of the shell text, with the text.
std::vector<std::string> refusedIn(const std::string& text)
{
    std::vector<std::string> bad;
    ShellCommands found;
    try {
        found = commandsOf(text);
    } catch (const std::exception& e) {
        return {std::string("cannot read the command line (") + e.what() + "): " + text};
    }
    for (const std::string& c : found.commands)
        if (const std::string why = refusal(c, found.functions); !why.empty())
            bad.push_back(why + "   in: " + text);
    return bad;
}

std::string fileText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShellCommands, FindsTheCommandsOfAShellText)
{
    struct Case {
        const char* text;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"a=1 b=2 mount -t x 2>/dev/null > f; cd '/x y' && tar cf - . | cat", {"mount", "cd", "tar", "cat"}},
        {"echo \"$(uname -r)\" `ls /` $((1 + 2)) ${x:-y}", {"uname", "ls", "echo"}},
        {"if [ -d x ]; then rm -rf x; elif test y; then :; else exit 1; fi", {"[", "rm", "test", ":", "exit"}},
        {"for f in sed awk; do cp $f /tmp; done", {"cp"}},
        {"case $1 in\n  ''|.*) return 1 ;;\n  *[' ;|)']*) grep x ;;\nesac\nchmod 755 x", {"return", "grep", "chmod"}},
        {"f() {\n  dd if=a\n}\nf; exec ./unc x # sed in a comment", {"dd", "f", "./unc"}},
        {"while read -r m rest; do rmmod \"$m\"; done < /tmp/mod &", {"read", "rmmod"}},
        {"(cd /x; printf %s y) | wc -c", {"cd", "printf", "wc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandsOf(c.text).commands, c.commands) << c.text;
    EXPECT_EQ(commandsOf("f() { :; }").functions, std::set<std::string>{"f"});
}

TEST(BoxCommands, TheBoxScriptsAndHookLinesUseOnlyTheReceiversTools)
{
    for (const char* script : {TK_UN_SCRIPT, TK_GO_SCRIPT}) {
        const std::string text = fileText(script);
        ASSERT_FALSE(text.empty()) << script;
        // Read as a whole (functions, case), so the refusal names the script.
        const ShellCommands found = commandsOf(text);
        EXPECT_GT(found.commands.size(), 5u) << script;
        for (const std::string& c : found.commands)
            EXPECT_EQ(refusal(c, found.functions), "") << script;
    }
    for (const QString& line : {multiboot::kBootHookLine, QString::fromLatin1(multiboot::kMergeHookLine)})
        EXPECT_EQ(refusedIn(line.toStdString()), std::vector<std::string>{}) << line.toStdString();
}

TEST(BoxCommands, TheLoadersShellLinesAndSwitchScriptUseOnlyTheReceiversTools)
{
    for (const char* line : tkboot::shell::kAll)
        EXPECT_EQ(refusedIn(line), std::vector<std::string>{}) << line;
    for (bool onStick : {true, false}) {
        char script[1024];
        tkboot::switchScript(script, sizeof script, onStick ? "/mnt/usb/tkboot/it's" : "/hdd/tkboot/img", onStick);
        const ShellCommands found = commandsOf(script);
        EXPECT_GT(found.commands.size(), 5u) << script;
        for (const std::string& c : found.commands)
            EXPECT_EQ(refusal(c, found.functions), "") << script;
    }
}

TEST(BoxCommands, EveryCommandLineTheProgramSentUsesOnlyTheReceiversTools)
{
    std::ifstream log(TK_DEBUG_LOG_FILE);
    std::vector<std::string> sent;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("send: ", 0) == 0)
            sent.push_back(line.substr(6));
    if (sent.empty())
        GTEST_SKIP() << "no end-to-end run left command lines in " << TK_DEBUG_LOG_FILE;

    std::map<std::string, int> refused;  // each refusal once, however often it was sent
    for (const std::string& line : sent)
        for (const std::string& why : refusedIn(line))
            ++refused[why];
    for (const auto& [why, times] : refused)
        ADD_FAILURE() << why << "   (" << times << " times)";
    std::cout << sent.size() << " command lines read\n";
}

} // namespace
} // namespace tk::boxcommands
