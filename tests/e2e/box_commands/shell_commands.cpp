/*
 * Finds the simple commands in a shell text in one pass, without running them. run() pulls tokens
 * from next() and hands them to take(), which drops grammar words and collects the rest until an
 * operator makes finish() record a command. Both halves share the parser's state: next() looks at
 * it to tell what a parenthesis means, so a token must be taken before the next one is read.
 * Substitutions are parsed while their word is being read, so their commands are recorded before
 * the command that holds them.
 */
#include "shell_commands.h"

#include <cctype>
#include <stdexcept>

namespace tk::boxcommands {
namespace {

// Dropping these leaves words_ empty, so "if test y" gives test. The words for, case and esac are
// handled in take(), because they also change its mode.
const std::set<std::string> kReserved = {"if", "then", "else", "elif", "fi", "do", "done",
                                         "while", "until", "!", "{", "}"};

struct Token {
    std::string text;
    bool op = false;
    bool quoted = false;
};

// Holds text and result by reference, so both must outlive it. Each $( ) gets a fresh Parser on
// the same text, which leaves the outer mode, case depth and collected words untouched.
class Parser {
public:
    Parser(const std::string& text, ShellCommands& out) : s_(text), out_(out) {}

    // Reads up to the end, or up to the ')' that closes a $( when `closing`; returns the
    // position after it.
    size_t run(size_t i, bool closing)
    {
        while (true) {
            Token t;
            i = next(i, t, closing);
            if (t.op && t.text == "EOF")
                break;
            if (t.op && t.text == "CLOSE") {
                // The last command has no separator of its own, as in $(uname -r), so one is
                // supplied to have it recorded.
                take(Token{";", true});
                return i;
            }
            take(t);
        }
        take(Token{";", true});
        if (closing)
            throw std::runtime_error("unclosed $(");
        return i;
    }

private:
    enum class Mode { Command, ForList, CaseSubject, CaseIn, Pattern };

    void take(const Token& t)
    {
        // The loop variable and its list are thrown away. A $(ls) in the list is still found,
        // since next() has parsed it by then.
        if (mode_ == Mode::ForList) {
            if (t.op && (t.text == ";" || t.text == "\n"))
                mode_ = Mode::Command;
            else if (!t.op && t.text == "do")
                mode_ = Mode::Command;
            return;
        }
        if (mode_ == Mode::CaseSubject) {
            if (!t.op)
                mode_ = Mode::CaseIn;
            return;
        }
        if (mode_ == Mode::CaseIn) {
            if (!t.op && t.text == "in")
                mode_ = Mode::Pattern;
            return;
        }
        if (mode_ == Mode::Pattern) {
            // After the last ";;" an esac stands where a pattern would, so it is looked for here
            // as well as in Command mode.
            if (!t.op && t.text == "esac" && caseDepth_ > 0) {
                --caseDepth_;
                mode_ = Mode::Command;
            } else if (t.op && t.text == ")") {
                mode_ = Mode::Command;
            }
            return;
        }
        if (t.op) {
            // One collected word and "(" make a definition: for "f() {" the name waits until ")"
            // files it under functions, and the body is then read as ordinary commands.
            if (t.text == "(" && words_.size() == 1) {
                pendingFunction_ = words_[0].text;
                words_.clear();
                return;
            }
            if (t.text == ")" && !pendingFunction_.empty()) {
                out_.functions.insert(pendingFunction_);
                pendingFunction_.clear();
                return;
            }
            finish();
            if (t.text == ";;" && caseDepth_ > 0)
                mode_ = Mode::Pattern;
            return;
        }
        if (words_.empty() && !t.quoted) {
            if (kReserved.count(t.text))
                return;
            if (t.text == "for") {
                mode_ = Mode::ForList;
                return;
            }
            if (t.text == "case") {
                ++caseDepth_;
                mode_ = Mode::CaseSubject;
                return;
            }
            if (t.text == "esac" && caseDepth_ > 0) {
                --caseDepth_;
                return;
            }
            // Nothing is stored, so the next word becomes the name: "a=1 b=2 mount" gives mount.
            // In "dd if=a" this point is not reached, because words_ already holds dd.
            if (isAssignment(t.text) || t.text == "exec")
                return;
        }
        words_.push_back(t);
    }

    // Fills commands and words together, so words[k][0] equals commands[k]; add() keeps this too.
    void finish()
    {
        if (!words_.empty()) {
            out_.commands.push_back(words_[0].text);
            std::vector<std::string> words;
            for (const Token& w : words_)
                words.push_back(w.text);
            out_.words.push_back(std::move(words));
        }
        words_.clear();
    }

    void add(const ShellCommands& inner)
    {
        out_.commands.insert(out_.commands.end(), inner.commands.begin(), inner.commands.end());
        out_.functions.insert(inner.functions.begin(), inner.functions.end());
        out_.words.insert(out_.words.end(), inner.words.begin(), inner.words.end());
        out_.arithmetic.insert(out_.arithmetic.end(), inner.arithmetic.begin(), inner.arithmetic.end());
    }

    static bool isAssignment(const std::string& w)
    {
        const size_t eq = w.find('=');
        if (eq == std::string::npos || eq == 0 || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_'))
            return false;
        for (size_t k = 0; k < eq; ++k)
            if (!std::isalnum(static_cast<unsigned char>(w[k])) && w[k] != '_')
                return false;
        return true;
    }

    // The commands inside text (a $( ) or ` ` body).
    void nested(const std::string& text)
    {
        add(commandsOf(text));
    }

    // Skips a $(( )) or ${ } from its opening at i; returns the position after it.
    size_t skipBalanced(size_t i, char open, char close) const
    {
        // Nested pairs are counted, so ${a:-${b}} ends at the second "}". The scan must start on
        // the opening character, or the first closing one takes depth to -1 and the end is missed.
        int depth = 0;
        for (; i < s_.size(); ++i) {
            if (s_[i] == open)
                ++depth;
            else if (s_[i] == close && --depth == 0)
                return i + 1;
        }
        throw std::runtime_error("unbalanced " + std::string(1, open));
    }

    // A $ at i inside a word: substitutions are parsed for their commands.
    size_t dollar(size_t i, std::string& word)
    {
        if (s_.compare(i, 3, "$((") == 0) {
            const size_t end = skipBalanced(i + 1, '(', ')');
            if (end < i + 5 || s_.compare(end - 2, 2, "))") != 0)
                throw std::runtime_error("$(( without its ))");
            // For "$((c+1))" at 0, end is 8, and the three characters from 3 are kept: c+1.
            out_.arithmetic.push_back(s_.substr(i + 3, end - 2 - (i + 3)));
            word += "$((...))";
            return end;
        }
        if (s_.compare(i, 2, "$(") == 0) {
            ShellCommands inner;
            // The inner parser finds the closing ")" by parsing, so one inside quotes, a case
            // pattern or a subshell does not end the substitution early.
            Parser p(s_, inner);
            const size_t end = p.run(i + 2, true);
            add(inner);
            word += "$(...)";
            return end;
        }
        if (s_.compare(i, 2, "${") == 0)
            return skipBalanced(i + 1, '{', '}');
        word += '$';
        return i + 1;
    }

    size_t backquote(size_t i)
    {
        const size_t end = s_.find('`', i + 1);
        if (end == std::string::npos)
            throw std::runtime_error("unclosed `");
        nested(s_.substr(i + 1, end - i - 1));
        return end + 1;
    }

    // The next token from i.
    size_t next(size_t i, Token& t, bool closing)
    {
        while (i < s_.size() && (s_[i] == ' ' || s_[i] == '\t' || (s_[i] == '\\' && i + 1 < s_.size() && s_[i + 1] == '\n')))
            i += s_[i] == '\\' ? 2 : 1;
        if (i >= s_.size()) {
            t = {"EOF", true};
            return i;
        }
        const char c = s_[i];
        // Seen only at the start of a token, so the # in a#b stays in its word. The line end is
        // left unread, as it must still end the command.
        if (c == '#') {
            while (i < s_.size() && s_[i] != '\n')
                ++i;
            return next(i, t, closing);
        }
        if (c == '\n' || c == '\r') {
            t = {"\n", true};
            return i + 1;
        }
        // Two-character operators come first; otherwise ";;" would be read as two ";" and never
        // lead back to Pattern.
        for (const char* op : {";;", "&&", "||", ";", "|", "&", "(", ")"}) {
            const std::string o = op;
            if (s_.compare(i, o.size(), o) == 0) {
                // A ")" closes the $( only if nothing inner claims it. In $( (cd x; ls) ) the
                // first one brings subshells_ back to 0 and the second gives CLOSE.
                if (o == ")" && closing && mode_ != Mode::Pattern && pendingFunction_.empty() && subshells_ == 0) {
                    t = {"CLOSE", true};
                    return i + 1;
                }
                if (o == "(" && mode_ == Mode::Command && !(words_.size() == 1))
                    ++subshells_;
                else if (o == ")" && subshells_ > 0 && mode_ != Mode::Pattern && pendingFunction_.empty())
                    --subshells_;
                t = {o, true};
                return i + o.size();
            }
        }
        // A word, or a redirection (which is skipped with its target).
        std::string word;
        bool quoted = false;
        while (i < s_.size()) {
            const char d = s_[i];
            if (d == ' ' || d == '\t' || d == '\n' || d == '\r' || d == ';' || d == '&' || d == '|' || d == '(' ||
                d == ')')
                break;
            if (d == '<' || d == '>') {
                // A number right before the sign is a descriptor and is dropped with the
                // redirection, as in 2>/dev/null. Another word ends here, and the next call starts
                // at the sign.
                bool digits = true;
                for (char w : word)
                    digits = digits && std::isdigit(static_cast<unsigned char>(w));
                if (!word.empty() && !digits)
                    break;
                // The redirection and its target.
                ++i;
                while (i < s_.size() && (s_[i] == '>' || s_[i] == '&'))
                    ++i;
                Token target;
                // The target is read as a token and dropped, though commands substituted in it are
                // still recorded.
                i = next(i, target, closing);
                if (target.op)
                    throw std::runtime_error("a redirection without its target");
                return next(i, t, closing);
            }
            if (d == '\'') {
                const size_t end = s_.find('\'', i + 1);
                if (end == std::string::npos)
                    throw std::runtime_error("unclosed '");
                word += s_.substr(i + 1, end - i - 1);
                quoted = true;
                i = end + 1;
            } else if (d == '"') {
                quoted = true;
                ++i;
                while (i < s_.size() && s_[i] != '"') {
                    if (s_[i] == '\\' && i + 1 < s_.size()) {
                        word += s_[i + 1];
                        i += 2;
                    } else if (s_[i] == '$') {
                        i = dollar(i, word);
                    } else if (s_[i] == '`') {
                        i = backquote(i);
                    } else {
                        word += s_[i++];
                    }
                }
                if (i >= s_.size())
                    throw std::runtime_error("unclosed \"");
                ++i;
            } else if (d == '\\' && i + 1 < s_.size()) {
                word += s_[i + 1];
                quoted = true;
                i += 2;
            } else if (d == '$') {
                i = dollar(i, word);
            } else if (d == '`') {
                i = backquote(i);
                word += "`...`";
            } else {
                word += d;
                ++i;
            }
        }
        t = {word, false, quoted};
        return i;
    }

    const std::string& s_;
    ShellCommands& out_;
    Mode mode_ = Mode::Command;
    int caseDepth_ = 0;
    int subshells_ = 0;
    std::vector<Token> words_;
    std::string pendingFunction_;
};

} // namespace

// Throws std::runtime_error on an unclosed quote or bracket and on a redirection without a target;
// the commands found until then are lost.
ShellCommands commandsOf(const std::string& text)
{
    ShellCommands out;
    Parser(text, out).run(0, false);
    return out;
}

} // namespace tk::boxcommands
