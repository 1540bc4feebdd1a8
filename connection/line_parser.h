#pragma once
// Parser of everything the box sends on the command channel.
//
// Bytes go in through feed(); the parser joins the chunks, splits them into
// lines and interprets each line at once: it notes the prompt "TK>", runs the
// login dialogue, answers mkfs.ext3 and sfdisk, and follows the marker lines
// of bk, re, er, un and tar by moving the run-state fields on. Everything it
// has to do outside itself goes through LineParserSink. It knows no socket
// and no widget.

#include "run_state.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

class LineParserSink {
public:
    virtual ~LineParserSink() = default;
    // Sends bytes on the command channel as they are (the parser adds the CR).
    virtual void send(const std::string& bytes) = 0;
    // One NOOP on the FTP connection; may throw.
    virtual void ftpNoop() = 0;
    // The wait window: its bar (0..100) and its message line.
    virtual void setWaitBar(int percent) = 0;
    virtual void setWaitLabel(const std::string& text) = 0;
    // Credentials of the login dialogue, read when they are needed.
    virtual std::string loginName() = 0;
    virtual std::string password() = 0;
};

class LineParser {
public:
    LineParser(RunState& state, LineParserSink& sink);

    // One received chunk. Complete lines are interpreted in order. The text
    // after the last LF is held back until its LF arrives, unless it already
    // holds the prompt or the text that the active login, mkfs or sfdisk step
    // awaits; then it is interpreted at once. NUL bytes are dropped. An error
    // while one line is interpreted is kept (takeLineError) and the following
    // lines are still interpreted.
    void feed(std::string_view chunk);

    // Interprets one line.
    void ProcessData(const std::string& line);

    // First error kept since the last call, if any.
    std::optional<std::string> takeLineError();

    // Forgets held-back text (a new connection starts).
    void reset();

    const std::string& TelnetCarry() const { return m_carry; }

    // Called with each line before it is interpreted (for tracing and tests).
    std::function<void(const std::string&)> lineObserver;

private:
    void splitAndInterpret(std::string_view data);
    void interpret(const std::string& line);
    bool pieceIsDue(const std::string& piece) const;
    void login(const std::string& line);
    void mkfs(const std::string& line);
    void sfdisk(const std::string& line);
    void backup(const std::string& line);
    void restore(const std::string& line);
    void tar(const std::string& line);
    void install(const std::string& line);
    void flash(const std::string& line);
    void percentToBar(const std::string& line, size_t tagEnd);

    RunState& m_state;
    LineParserSink& m_sink;
    std::string m_carry;       // text of the line not yet ended
    bool m_afterLf = false;    // the last byte taken was an LF
    std::string m_pending;     // chunks that arrived while a chunk was interpreted
    bool m_feeding = false;
    std::optional<std::string> m_lineError;
};

} // namespace tk
