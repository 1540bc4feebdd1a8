#pragma once
// The commands a shell text runs: the first word of every simple command, past variable
// assignments, redirections and the shell's reserved words, also inside $( ), ` ` and
// subshells. Quotes are followed; the words of a for list and the patterns of a case are
// no commands; names defined as functions are reported apart. Also the words of every simple
// command and the expressions inside $(( )).
#include <set>
#include <string>
#include <vector>

namespace tk::boxcommands {

struct ShellCommands {
    std::vector<std::string> commands;  // in order, as written (quotes removed)
    std::set<std::string> functions;
    std::vector<std::vector<std::string>> words; // of each simple command, its name first
    std::vector<std::string> arithmetic;         // what stands between $(( and ))
};

ShellCommands commandsOf(const std::string& text);

} // namespace tk::boxcommands
