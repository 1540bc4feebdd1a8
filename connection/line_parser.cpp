#include "line_parser.h"

#include "clean_str_to_int.h"
#include "keep_alive.h"
#include "visible_text.h"

#include <exception>

namespace tk {

namespace {

constexpr std::string_view ShellPrompt = "TK>";

bool contains(const std::string& line, std::string_view text)
{
    return line.find(text) != std::string::npos;
}

// The text sfdisk step 1..5 waits for.
std::string_view sfdiskAwaited(int32_t step)
{
    switch (step) {
    case 1: return "part1 :";
    case 2: return "part2 :";
    case 3: return "part3 :";
    case 4: return "part4 :";
    case 5: return "[ynq]";
    default: return {};
    }
}

} // namespace

LineParser::LineParser(RunState& state, LineParserSink& sink)
    : m_state(state), m_sink(sink)
{
}

void LineParser::reset()
{
    m_carry.clear();
    m_pending.clear();
    m_afterLf = false;
}

void LineParser::feed(std::string_view chunk)
{
    m_pending.append(chunk);
    if (m_feeding)
        return; // the running call takes it up when its chunk is done
    m_feeding = true;
    try {
        while (!m_pending.empty()) {
            std::string data;
            data.swap(m_pending);
            splitAndInterpret(data);
        }
    } catch (...) {
        m_feeding = false;
        throw;
    }
    m_feeding = false;
}

void LineParser::splitAndInterpret(std::string_view data)
{
    for (char c : data) {
        if (c == '\0')
            continue;
        if (c == '\n') {
            if (m_afterLf) {
                // One LF right behind an LF is skipped: LF LF gives no empty line.
                m_afterLf = false;
                continue;
            }
            std::string line;
            line.swap(m_carry);
            m_afterLf = true;
            interpret(line);
            continue;
        }
        m_afterLf = false;
        m_carry.push_back(c);
    }
    if (!m_carry.empty() && pieceIsDue(m_carry)) {
        std::string line;
        line.swap(m_carry);
        interpret(line);
    }
}

bool LineParser::pieceIsDue(const std::string& piece) const
{
    if (contains(piece, ShellPrompt))
        return true;
    if (m_state.LoggingIn) {
        switch (m_state.LoginStep) {
        case 1: return contains(piece, "login");
        case 2: return contains(piece, "Password");
        case 3: return true; // a box may show its prompt without a line end
        case 4: return contains(piece, "incorrect");
        default: return false;
        }
    }
    if (m_state.MkfsConfirm > 0)
        return contains(piece, "(y,n)");
    if (m_state.SfdiskStep > 0) {
        std::string_view awaited = sfdiskAwaited(m_state.SfdiskStep);
        return !awaited.empty() && contains(piece, awaited);
    }
    return false;
}

void LineParser::interpret(const std::string& line)
{
    try {
        if (lineObserver)
            lineObserver(line);
        ProcessData(line);
    } catch (const std::exception& e) {
        if (!m_lineError)
            m_lineError = e.what();
    } catch (...) {
        if (!m_lineError)
            m_lineError = "unknown error while a box line was interpreted";
    }
}

std::optional<std::string> LineParser::takeLineError()
{
    std::optional<std::string> error;
    error.swap(m_lineError);
    return error;
}

void LineParser::ProcessData(const std::string& line)
{
    m_state.PromptSeen = contains(line, ShellPrompt);
    if (m_state.PromptSeen && !m_state.JobStoppedLine)
        ++m_state.PromptCount;
    m_state.JobStoppedLine = !line.empty() && line[0] == '[' && contains(line, "Stopped");

    if (m_state.LoggingIn)
        login(line);
    else if (m_state.MkfsConfirm > 0)
        mkfs(line);
    else if (m_state.SfdiskStep > 0)
        sfdisk(line);
    else if (m_state.BackupState > 0)
        backup(line);
    else if (m_state.RestoreState > 0)
        restore(line);
    else if (m_state.TarPhase > 0)
        tar(line);
    else if (m_state.InstallPhase != 0)
        install(line);
    else if (m_state.FlashRunning)
        flash(line);
}

void LineParser::login(const std::string& line)
{
    switch (m_state.LoginStep) {
    case 1:
        if (contains(line, "login")) {
            m_sink.send(m_sink.loginName() + "\r");
            ++m_state.LoginStep;
        }
        break;
    case 2:
        if (contains(line, "Password")) {
            m_sink.send(m_sink.password() + "\r");
            ++m_state.LoginStep;
        }
        break;
    case 3:
        m_sink.send("PS1=\"TK>\"\r");
        ++m_state.LoginStep;
        break;
    case 4:
        if (contains(line, "incorrect")) {
            m_state.LoggedIn = false;
            m_state.LoggingIn = false;
        }
        // The echo of the prompt command holds "TK>" too; it must not count.
        if (contains(line, ShellPrompt) && !contains(line, "PS1")) {
            m_state.LoggedIn = true;
            m_state.LoggingIn = false;
        }
        break;
    default:
        break;
    }
}

void LineParser::mkfs(const std::string& line)
{
    if (contains(line, "(y,n)"))
        m_sink.send("y\r");
    if (contains(line, ShellPrompt))
        m_state.MkfsConfirm = 0;
}

void LineParser::sfdisk(const std::string& line)
{
    std::string_view awaited = sfdiskAwaited(m_state.SfdiskStep);
    if (!awaited.empty() && contains(line, awaited)) {
        m_sink.send(m_state.SfdiskStep == 5 ? "y\r" : "\r");
        ++m_state.SfdiskStep;
    }
    if (contains(line, ShellPrompt))
        m_state.SfdiskStep = 0;
}

// The three characters behind a tag go to the wait window's bar, followed by
// a keep-alive tick; a missing number or a failing NOOP skips the rest.
void LineParser::percentToBar(const std::string& line, size_t tagEnd)
{
    try {
        int32_t percent = Clean_StrToInt(std::string_view(line).substr(tagEnd, 3));
        m_sink.setWaitBar(percent);
        keepAliveTick(m_state, [this] { m_sink.ftpNoop(); });
    } catch (const std::exception&) {
    }
}

void LineParser::backup(const std::string& line)
{
    if (contains(line, "***")) {
        m_state.BackupState = -1;
        return;
    }
    size_t pos = line.find("Bkj ");
    if (pos == std::string::npos)
        pos = line.find("Bkc ");
    if (pos == std::string::npos)
        return;
    const size_t tagEnd = pos + 4;
    if (line.compare(tagEnd, 3, "END") == 0)
        ++m_state.BackupState;
    else
        percentToBar(line, tagEnd);
}

void LineParser::restore(const std::string& line)
{
    if (contains(line, "*** RecW")) {
        ++m_state.VerifyErrors;
    } else if (contains(line, "***")) {
        m_state.RestoreState = -1;
        if (m_state.RestoreErrorLine.empty())
            m_state.RestoreErrorLine = visibleLine(line).toStdString();
        return;
    }
    std::string_view tag;
    switch (m_state.RestoreState) {
    case 1: tag = "RejX "; break;
    case 2: tag = "RejW "; break;
    case 3: tag = "RecX "; break;
    case 4: tag = "RecW "; break;
    default: break;
    }
    if (!tag.empty()) {
        size_t pos = line.find(tag);
        if (pos != std::string::npos) {
            const size_t tagEnd = pos + tag.size();
            if (line.compare(tagEnd, 3, "END") == 0)
                ++m_state.RestoreState;
            else
                percentToBar(line, tagEnd);
        }
    }
    if (contains(line, "REBOOT"))
        m_state.RestoreState = 5;
}

void LineParser::tar(const std::string& line)
{
    size_t slash = line.rfind('/');
    if (slash != std::string::npos) {
        ++m_state.TarLinesSeen;
        std::string name = line.substr(slash + 1);
        if (!name.empty())
            m_sink.setWaitLabel(name);
        keepAliveTick(m_state, [this] { m_sink.ftpNoop(); });
    }
    if (contains(line, ShellPrompt))
        m_state.TarPhase = 0;
}

void LineParser::install(const std::string& line)
{
    if (contains(line, "*** ERR")) {
        m_state.InstallCode = -1;
        m_state.InstallPhase = 0;
    }
    switch (m_state.InstallPhase) {
    case 1:
        if (contains(line, "--- CPY")) {
            m_state.InstallProgress += 15;
            m_state.InstallCode = 1;
            m_state.InstallPhase = 2;
            m_sink.ftpNoop();
        }
        break;
    case 2:
        if (contains(line, "--- UNC")) {
            m_state.InstallProgress += 30;
            m_state.InstallCode = 2;
            m_state.InstallPhase = 3;
            m_sink.ftpNoop();
        }
        break;
    case 3:
        if (contains(line, "--- DONE"))
            m_state.InstallPhase = 0;
        if (contains(line, "*** NOINI"))
            m_state.InstallCode = 127;
        break;
    default:
        break;
    }
}

void LineParser::flash(const std::string& line)
{
    if (contains(line, "*** Wr"))
        ++m_state.VerifyErrors;
    else if (contains(line, "***") && !contains(line, "ERASE FAILURE") && m_state.FlashErrorLine.empty())
        m_state.FlashErrorLine = visibleLine(line).toStdString();
    if (contains(line, "FINISHED OK") || contains(line, "REBOOT")) {
        m_state.FlashEraseEnded = true;
        m_state.FlashWriteEnded = true;
    }
    size_t pos = line.find("Er ");
    const bool erase = pos != std::string::npos;
    if (!erase)
        pos = line.find("Wr ");
    if (pos == std::string::npos)
        return;
    if (!erase)
        m_state.FlashEraseEnded = true;
    try {
        m_state.FlashPercent = Clean_StrToInt(std::string_view(line).substr(pos + 3, 3));
        if (erase && m_state.FlashPercent >= 100)
            m_state.FlashEraseEnded = true;
    } catch (const ConversionError&) {
    }
    if (contains(line, "REBOOT"))
        m_state.FlashPercent = 100;
}

} // namespace tk
