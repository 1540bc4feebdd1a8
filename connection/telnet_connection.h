#pragma once
// The command channel's transport: a telnet client on QTcpSocket + libtelnet.
//
// connectToHost() returns at once; the connection completes in the
// background while the caller pumps events. Received data arrives through
// dataAvailable() in chunks of at most 2048 bytes with the telnet commands
// removed. Option negotiation answers the terminal type "VT100", lets the
// server echo and suppress go-ahead, and refuses everything else. What we
// send leaves at once, not at the next pass of the event loop.

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <stdexcept>

class QTcpSocket;
struct telnet_t;
union telnet_event_t;

namespace tk {

class TelnetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TelnetConnection : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Connecting, Open, Lost };

    explicit TelnetConnection(QObject* parent = nullptr);
    ~TelnetConnection() override;

    void setTermType(const QByteArray& termType) { m_termType = termType; }
    // Answers the cursor position query ESC [6n with ESC [1;1R, as a VT100
    // would, where it directly follows `prompt` (a shell's line editing asks
    // right after its prompt); a query anywhere else (in a program's output or
    // an echo) is left unanswered, so that no answer is typed into a later
    // question. An empty prompt answers none.
    void answerCursorQueriesAfter(const QByteArray& prompt) { m_queryPrompt = prompt; }

    // Starts connecting; an earlier connection is closed first.
    void connectToHost(const QString& host, quint16 port = 23);
    // Closes the connection; no error when nothing is open.
    void close();
    // Sends bytes as they are (IAC doubled); throws TelnetError when not open.
    void send(const QByteArray& bytes);

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    // The peer closed the connection, or it failed (also a failed connect).
    bool isLost() const { return m_state == State::Lost; }
    QAbstractSocket::SocketError lastError() const { return m_lastError; }
    QString errorString() const { return m_errorString; }

    static constexpr int MaxChunk = 2048;

signals:
    void dataAvailable(const QByteArray& chunk);
    void connected();
    void lost();

private:
    static void onTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void handleEvent(telnet_event_t* event);
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void resetTelnet();
    void answerCursorQueries(const QByteArray& data);
    void flushNow();

    QTcpSocket* m_socket;
    telnet_t* m_telnet = nullptr;
    QByteArray m_termType = "VT100";
    QByteArray m_received; // data of the current read, telnet commands removed
    QByteArray m_queryPrompt;
    QByteArray m_queryTail; // end of the last read that may start a cursor query
    State m_state = State::Closed;
    QAbstractSocket::SocketError m_lastError = QAbstractSocket::UnknownSocketError;
    QString m_errorString;
};

} // namespace tk
