#include "connection/telnet_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

constexpr char IAC = '\xff', DO = '\xfd', DONT = '\xfe', WILL = '\xfb', WONT = '\xfc', SB = '\xfa',
               SE = '\xf0';
constexpr char TTYPE = 24, ECHO_ = 1, SGA = 3, NAWS = 31, LINEMODE = 34;

// The size is passed on its own, so a zero byte in the list is kept and does not end the array.
QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), static_cast<qsizetype>(list.size()));
}

// A telnet server side in the test process, on the loopback address.
struct Peer {
    QTcpServer server;
    // Belongs to the server, which deletes it; it stays null until the client has been accepted.
    QTcpSocket* socket = nullptr;
    QByteArray received;

    Peer()
    {
        // Port 0 lets the system pick a free one, which the tests read back with serverPort.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }
    // Runs the event loop until pred holds or the time is up, taking the first connection and
    // gathering its bytes on the way. The result is pred asked once more, so a condition met in
    // the last round still counts.
    template <typename Pred>
    bool pumpUntil(Pred pred, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!socket && server.hasPendingConnections())
                socket = server.nextPendingConnection();
            if (socket && socket->bytesAvailable())
                received += socket->readAll();
        }
        return pred();
    }
};

} // namespace

TEST(TelnetConnection, NegotiatesTerminalTypeAndRefusesTheRest)
{
    Peer peer;
    tk::TelnetConnection telnet;
    telnet.connectToHost("127.0.0.1", peer.server.serverPort());
    // Both ends have to be ready: the client may be open before the server has handed out its
    // socket.
    ASSERT_TRUE(peer.pumpUntil([&] { return peer.socket && telnet.isOpen(); }));

    peer.socket->write(bytes({IAC, DO, TTYPE, IAC, DO, NAWS, IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, WILL, LINEMODE}));
    // The server asks for the terminal type with 1 (send); the answer carries 0 (is) and the name.
    peer.socket->write(bytes({IAC, SB, TTYPE, 1, IAC, SE}));
    const QByteArray expected = bytes({IAC, SB, TTYPE, 0}) + "VT100" + bytes({IAC, SE});
    // This answers the last bytes written, so the replies to the options before it are checked
    // once it has arrived.
    ASSERT_TRUE(peer.pumpUntil([&] { return peer.received.contains(expected); }));
    EXPECT_TRUE(peer.received.contains(bytes({IAC, WILL, TTYPE})));
    EXPECT_TRUE(peer.received.contains(bytes({IAC, WONT, NAWS})));
    EXPECT_TRUE(peer.received.contains(bytes({IAC, DO, ECHO_})));
    EXPECT_TRUE(peer.received.contains(bytes({IAC, DO, SGA})));
    EXPECT_TRUE(peer.received.contains(bytes({IAC, DONT, LINEMODE})));
}

TEST(TelnetConnection, DeliversDataWithoutCommandsInSmallChunks)
{
    Peer peer;
    tk::TelnetConnection telnet;
    QByteArray data;
    qsizetype largest = 0;
    QObject::connect(&telnet, &tk::TelnetConnection::dataAvailable, [&](const QByteArray& chunk) {
        data += chunk;
        // Remembers the biggest chunk, to show below that the 5000 bytes came in pieces no larger
        // than MaxChunk.
        largest = std::max(largest, chunk.size());
    });
    telnet.connectToHost("127.0.0.1", peer.server.serverPort());
    ASSERT_TRUE(peer.pumpUntil([&] { return peer.socket && telnet.isOpen(); }));

    // The option command in the middle must vanish from the data, while the doubled 0xff stands
    // for one data byte.
    QByteArray sent = "login: " + bytes({IAC, WILL, ECHO_}) + "a" + bytes({IAC, IAC}) + "b";
    sent += QByteArray(5000, 'x');
    peer.socket->write(sent);
    // The literal is split because "\xffb" would be read as one longer hex escape.
    const QByteArray want = "login: a\xff" "b" + QByteArray(5000, 'x');
    ASSERT_TRUE(peer.pumpUntil([&] { return data.size() >= want.size(); }));
    EXPECT_EQ(data, want);
    EXPECT_LE(largest, tk::TelnetConnection::MaxChunk);

    // What we send goes out unchanged, a 0xff byte doubled.
    peer.received.clear();
    telnet.send("ls\xff\r");
    ASSERT_TRUE(peer.pumpUntil([&] { return peer.received.endsWith('\r'); }));
    EXPECT_EQ(peer.received, "ls\xff\xff\r");

    // The peer closing makes the channel lost.
    peer.socket->close();
    EXPECT_TRUE(peer.pumpUntil([&] { return telnet.isLost(); }));
    // A send on a lost channel throws, so the caller learns that the bytes went nowhere.
    EXPECT_THROW(telnet.send("x"), tk::TelnetError);
}

TEST(TelnetConnection, AnswersTheCursorQueryOnlyRightBehindThePrompt)
{
    const QByteArray report = "\x1b[1;1R";
    struct Case {
        const char* name;
        bool answering;
        std::vector<QByteArray> reads; // what the peer sends, one read after the other
        QByteArray answer;
    };
    const std::vector<Case> cases = {
        {"query after the prompt", true, {"TK>\x1b[6n"}, report},
        {"query split over two reads", true, {"TK>\x1b[", "6n"}, report},
        {"prompt split from its query", true, {"TK", ">\x1b[6", "n"}, report},
        {"two prompts", true, {"TK>\x1b[6nTK>\x1b[6n"}, report + report},
        {"a query in a program's output or an echo", true, {"\x1b[6nTK> \x1b[6n", "part1 :\x1b[6n"}, ""},
        {"a shell that never asks", true, {"TK>", "\x1b[6m[6n"}, ""},
        {"not answering", false, {"TK>\x1b[6n"}, ""},
    };
    for (const auto& c : cases) {
        Peer peer;
        tk::TelnetConnection telnet;
        telnet.answerCursorQueriesAfter(c.answering ? QByteArray("TK>") : QByteArray());
        QByteArray data;
        QObject::connect(&telnet, &tk::TelnetConnection::dataAvailable, [&](const QByteArray& chunk) { data += chunk; });
        telnet.connectToHost("127.0.0.1", peer.server.serverPort());
        ASSERT_TRUE(peer.pumpUntil([&] { return peer.socket && telnet.isOpen(); })) << c.name;
        QByteArray all;
        for (const QByteArray& read : c.reads) {
            peer.socket->write(read);
            all += read;
            ASSERT_TRUE(peer.pumpUntil([&] { return data == all; })) << c.name;
        }
        // What the program sends next comes after the answer.
        telnet.send("ls\r");
        ASSERT_TRUE(peer.pumpUntil([&] { return peer.received.endsWith("ls\r"); })) << c.name;
        EXPECT_EQ(peer.received, c.answer + "ls\r") << c.name;
    }
}
