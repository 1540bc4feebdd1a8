#include "telnet_connection.h"

#include "socket_platform.h"

#include <QTcpSocket>

#include <libtelnet.h>

namespace tk {

namespace {

// What we do ourselves (us) and what we let the server do (him).
const QByteArray kCursorQuery = QByteArrayLiteral("\x1b[6n");
const QByteArray kCursorAtHome = QByteArrayLiteral("\x1b[1;1R");

const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

} // namespace

TelnetConnection::TelnetConnection(QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        detectDeadPeer(static_cast<long long>(m_socket->socketDescriptor()));
        m_state = State::Open;
        emit connected();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &TelnetConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TelnetConnection::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &TelnetConnection::onDisconnected);
}

TelnetConnection::~TelnetConnection()
{
    m_socket->disconnect(this);
    m_socket->abort();
    if (m_telnet)
        telnet_free(m_telnet);
}

void TelnetConnection::resetTelnet()
{
    if (m_telnet)
        telnet_free(m_telnet);
    m_telnet = telnet_init(kTelopts, &TelnetConnection::onTelnetEvent, 0, this);
    m_queryTail.clear();
}

void TelnetConnection::connectToHost(const QString& host, quint16 port)
{
    close();
    resetTelnet();
    m_lastError = QAbstractSocket::UnknownSocketError;
    m_errorString.clear();
    m_state = State::Connecting;
    m_socket->connectToHost(host, port);
}

void TelnetConnection::close()
{
    m_state = State::Closed;
    m_socket->abort();
}

void TelnetConnection::send(const QByteArray& bytes)
{
    if (m_state != State::Open || !m_telnet)
        throw TelnetError("the telnet connection to the box is not open");
    telnet_send(m_telnet, bytes.constData(), static_cast<size_t>(bytes.size()));
    flushNow();
}

void TelnetConnection::flushNow()
{
    if (m_socket->bytesToWrite() > 0)
        m_socket->flush();
}

void TelnetConnection::answerCursorQueries(const QByteArray& data)
{
    const QByteArray asked = m_queryPrompt + kCursorQuery;
    const QByteArray scan = m_queryTail + data;
    for (qsizetype at = scan.indexOf(asked); at >= 0; at = scan.indexOf(asked, at + asked.size()))
        telnet_send(m_telnet, kCursorAtHome.constData(), static_cast<size_t>(kCursorAtHome.size()));
    m_queryTail = scan.right(asked.size() - 1);
}

void TelnetConnection::onTelnetEvent(telnet_t*, telnet_event_t* event, void* self)
{
    static_cast<TelnetConnection*>(self)->handleEvent(event);
}

void TelnetConnection::handleEvent(telnet_event_t* event)
{
    switch (event->type) {
    case TELNET_EV_DATA:
        m_received.append(event->data.buffer, static_cast<qsizetype>(event->data.size));
        break;
    case TELNET_EV_SEND:
        m_socket->write(event->data.buffer, static_cast<qint64>(event->data.size));
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(m_telnet, m_termType.constData());
        break;
    case TELNET_EV_ERROR:
        m_errorString = QString::fromUtf8(event->error.msg);
        m_state = State::Lost;
        m_socket->abort();
        break;
    default:
        break;
    }
}

void TelnetConnection::onReadyRead()
{
    const QByteArray raw = m_socket->readAll();
    acknowledgeAtOnce(m_socket->socketDescriptor());
    if (!m_telnet || raw.isEmpty())
        return;
    m_received.clear();
    telnet_recv(m_telnet, raw.constData(), static_cast<size_t>(raw.size()));
    const QByteArray data = m_received;
    m_received.clear();
    if (!m_queryPrompt.isEmpty() && m_state == State::Open)
        answerCursorQueries(data);
    flushNow(); // negotiation answers and cursor reports
    for (qsizetype pos = 0; pos < data.size(); pos += MaxChunk)
        emit dataAvailable(data.mid(pos, MaxChunk));
}

void TelnetConnection::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_state == State::Closed)
        return;
    m_lastError = error;
    m_errorString = m_socket->errorString();
    if (m_state != State::Lost) {
        m_state = State::Lost;
        emit lost();
    }
}

void TelnetConnection::onDisconnected()
{
    if (m_state == State::Open || m_state == State::Connecting) {
        m_state = State::Lost;
        emit lost();
    }
}

} // namespace tk
