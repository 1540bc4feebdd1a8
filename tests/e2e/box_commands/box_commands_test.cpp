// The receiver has only its shell and a short list of tools (fakebox/receiver_tools.h): every
// command line the program sent in the end-to-end runs ("send: " lines of its debug log),
// every command of its box scripts un and go, and the hook lines it writes use nothing else,
// name every variable in $(( )) with its "$", and never give wget a device for its answer.
#include "shell_commands.h"

#include "fakebox/receiver_tools.h"
#include "multiboot/carry_over_rules.h"
#include "multiboot/start_hook.h"
#include "tkboot/handover.h"
#include "tkboot/shell_lines.h"

#include <gtest/gtest.h>

#include <cctype>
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

// The first name in an arithmetic expression that has no "$" before it; empty when every
// name has one. The oldest receivers' ash evaluates $(( )) over numbers only, so "$((n + 1))"
// is a syntax error there and "$(($n + 1))" works everywhere.
std::string bareNameIn(const std::string& expression)
{
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 0; i < expression.size();) {
        const char c = expression[i];
        if (!isName(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < expression.size() && isName(expression[end]))
            ++end;
        const bool number = std::isdigit(static_cast<unsigned char>(c));
        const bool expanded = i > 0 && (expression[i - 1] == '$' || (expression[i - 1] == '{' && i > 1
                                                                     && expression[i - 2] == '$'));
        if (!number && !expanded)
            return expression.substr(i, end - i);
        i = end;
    }
    return {};
}

// The file a wget command writes its answer into (its -O), empty without one.
std::string wgetOutput(const std::vector<std::string>& words)
{
    if (words.empty() || words[0].substr(words[0].rfind('/') + 1) != "wget")
        return {};
    for (size_t k = 1; k < words.size(); ++k) {
        if (words[k] == "-O" && k + 1 < words.size())
            return words[k + 1];
        if (words[k].rfind("-O", 0) == 0 && words[k].size() > 2)
            return words[k].substr(2);
    }
    return {};
}

// Why the receiver cannot run what was found: a command it lacks, a bare name in an
// arithmetic expression, a wget that writes onto a device (older wgets remove their output
// file when the answer is an error, the device with it).
std::vector<std::string> refusalsOf(const ShellCommands& found)
{
    std::vector<std::string> bad;
    for (const std::string& c : found.commands)
        if (const std::string why = refusal(c, found.functions); !why.empty())
            bad.push_back(why);
    for (const std::string& expression : found.arithmetic)
        if (const std::string name = bareNameIn(expression); !name.empty())
            bad.push_back("a name without $ in $((" + expression + ")): " + name);
    for (const std::vector<std::string>& words : found.words)
        if (const std::string out = wgetOutput(words); out.rfind("/dev/", 0) == 0)
            bad.push_back("wget writes its answer onto a device: " + out);
    return bad;
}

// Every refusal of the shell text, with the text.
std::vector<std::string> refusedIn(const std::string& text)
{
    ShellCommands found;
    try {
        found = commandsOf(text);
    } catch (const std::exception& e) {
        return {std::string("cannot read the command line (") + e.what() + "): " + text};
    }
    std::vector<std::string> bad;
    for (const std::string& why : refusalsOf(found))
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
    const ShellCommands found = commandsOf("wget -O /tmp/w 'http://x/y'; n=$(($a + ${b} * 2)); echo \"$((c+1))\"");
    EXPECT_EQ(found.words[0], (std::vector<std::string>{"wget", "-O", "/tmp/w", "http://x/y"}));
    EXPECT_EQ(found.arithmetic, (std::vector<std::string>{"$a + ${b} * 2", "c+1"}));
}

TEST(ShellCommands, RefusesBareNamesInArithmeticAndWgetOntoADevice)
{
    struct Case {
        const char* text;
        std::vector<std::string> refusals;
    };
    const Case cases[] = {
        {"blocks=$(($kib * 1024 / 512 + 1)); n=$((${n} + 0x10))", {}},
        {"blocks=$((kib * 1024 / 512 + 1))", {"a name without $ in $((kib * 1024 / 512 + 1)): kib"}},
        {"while read l; do TOT=$(($TOT + 1)); echo \"$((TOT+1))\"; done", {"a name without $ in $((TOT+1)): TOT"}},
        {"wget -O /tmp/tkweb 'http://a/b'; rm -f /tmp/tkweb", {}},
        {"wget -O /dev/null 'http://a/b'", {"wget writes its answer onto a device: /dev/null"}},
        {"x; /bin/wget -O/dev/null http://a/b", {"not one of the receiver's tools: x",
                                                 "wget writes its answer onto a device: /dev/null"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalsOf(commandsOf(c.text)), c.refusals) << c.text;
}

TEST(BoxCommands, TheBoxScriptsAndHookLinesUseOnlyTheReceiversTools)
{
    for (const char* script : {TK_UN_SCRIPT, TK_GO_SCRIPT}) {
        const std::string text = fileText(script);
        ASSERT_FALSE(text.empty()) << script;
        // Read as a whole (functions, case), so the refusal names the script.
        const ShellCommands found = commandsOf(text);
        EXPECT_GT(found.commands.size(), 5u) << script;
        EXPECT_EQ(refusalsOf(found), std::vector<std::string>{}) << script;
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
        EXPECT_EQ(refusalsOf(found), std::vector<std::string>{}) << script;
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
