#include "ftp_client.h"

#include "socket_platform.h"

#include "core/box_bytes.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/select.h>
#endif

#include <algorithm>
#include <exception>
#include <mutex>

namespace tk {

namespace {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* newHandle()
{
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl)
        throw FtpError("the FTP client could not be created");
    return curl;
}

CURLM* newMulti()
{
    initCurl();
    CURLM* multi = curl_multi_init();
    if (!multi)
        throw FtpError("the FTP client could not be created");
    return multi;
}

// How long to wait for the sockets of a running transfer before libcurl is
// asked again. When libcurl names no socket to wait on (it does so while the
// data connection of a passive transfer is being opened right after the 227
// reply), a plain wait would sleep its whole interval although the connection
// is ready at once; then libcurl is asked again after a millisecond. (Sockets
// numbered beyond FD_SETSIZE are not named either: such a transfer still runs,
// only with more wake-ups.)
int waitMilliseconds(CURLM* multi)
{
    constexpr long idleCheck = 1000; // libcurl's own timers end it earlier
    constexpr long noSocketRetry = 1;
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    int highest = -1;
    curl_multi_fdset(multi, &readable, &writable, &failed, &highest);
    long timeout = -1;
    curl_multi_timeout(multi, &timeout);
    long wait = timeout < 0 ? idleCheck : std::min(timeout, idleCheck);
    if (highest < 0)
        wait = std::min(wait, noSocketRetry);
    return static_cast<int>(wait);
}

// Runs the transfer set on the easy handle to its end.
CURLcode run(CURLM* multi, CURL* curl)
{
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running > 0 && curl_multi_poll(multi, nullptr, 0, waitMilliseconds(multi), nullptr) != CURLM_OK)
            break;
    }
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    }
    return code;
}

bool holdsControlBytes(const QString& text)
{
    for (QChar c : text) {
        if (c == QChar('\r') || c == QChar('\n') || c == QChar('\0'))
            return true;
    }
    return false;
}

void refuseControlBytes(const QString& name)
{
    if (holdsControlBytes(name))
        throw FtpError("the name '" + QString(name).replace('\r', "\\r").replace('\n', "\\n")
                               .replace(QChar('\0'), "\\0").toStdString()
                           + "' holds a line break or NUL and cannot be sent to the box");
}

// Text inside the quotes of a 257 reply ("" stands for one quote).
QString quotedPath(const QString& reply)
{
    const qsizetype start = reply.indexOf('"');
    if (start < 0)
        return {};
    QString path;
    for (qsizetype i = start + 1; i < reply.size(); ++i) {
        if (reply[i] == '"') {
            if (i + 1 < reply.size() && reply[i + 1] == '"') {
                path += '"';
                ++i;
                continue;
            }
            break;
        }
        path += reply[i];
    }
    return path;
}

} // namespace

// What one libcurl run moves and how it reports back.
struct FtpClient::Call {
    FtpClient* self = nullptr;
    QFile* upload = nullptr;
    QFile* download = nullptr;
    QByteArray* body = nullptr;
    bool reportWork = false;
    curl_off_t lastReported = -1;
    std::exception_ptr error; // raised by a work() handler
    QString localError;       // the system's reason when the local file failed
    curl_slist* quote = nullptr;
    // Downloaded bytes not yet written: the file gets them in large blocks, which costs far
    // fewer writes than libcurl's small pieces.
    QByteArray pending;
    static constexpr qsizetype kDownloadBlock = 512 * 1024;
    ~Call() { curl_slist_free_all(quote); }

    // Writes the pending bytes; false, with the system's reason, when the file refused them.
    // A write cut short (the disk just filled up) is tried on, so that the failing one gives
    // the system's reason.
    bool writePending()
    {
        for (qsizetype done = 0; done < pending.size();) {
            const qint64 written = download->write(pending.constData() + done, pending.size() - done);
            if (written <= 0) {
                localError = "cannot write '" + download->fileName() + "': " + download->errorString();
                return false;
            }
            done += written;
        }
        pending.truncate(0); // keeps its room for the next block
        return true;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* call = static_cast<Call*>(user);
        QByteArray line(data, static_cast<qsizetype>(size * count));
        call->self->m_replies << QString::fromUtf8(line.trimmed());
        return size * count;
    }
    static size_t onWrite(char* data, size_t size, size_t count, void* user)
    {
        auto* call = static_cast<Call*>(user);
        const qint64 n = static_cast<qint64>(size * count);
        if (call->download) {
            if (call->pending.capacity() < kDownloadBlock)
                call->pending.reserve(kDownloadBlock + n);
            call->pending.append(data, n);
            if (call->pending.size() >= kDownloadBlock && !call->writePending())
                return 0;
            return size * count;
        }
        if (call->body)
            call->body->append(data, n);
        return size * count;
    }
    static size_t onRead(char* buffer, size_t size, size_t count, void* user)
    {
        auto* call = static_cast<Call*>(user);
        const qint64 n = call->upload->read(buffer, static_cast<qint64>(size * count));
        if (n >= 0)
            return static_cast<size_t>(n);
        call->localError = "cannot read '" + call->upload->fileName() + "': " + call->upload->errorString();
        return CURL_READFUNC_ABORT;
    }
    static int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
    {
        auto* call = static_cast<Call*>(user);
        if (!call->reportWork)
            return 0;
        const curl_off_t now = call->upload ? ulnow : dlnow;
        if (now == call->lastReported)
            return 0;
        call->lastReported = now;
        try {
            emit call->self->work(static_cast<qint64>(now));
        } catch (...) {
            call->error = std::current_exception();
            return 1; // aborts the transfer; the error is raised after it
        }
        return 0;
    }
};

FtpClient::FtpClient(QObject* parent) : QObject(parent), m_curl(newHandle()), m_multi(newMulti()) {}

FtpClient::~FtpClient()
{
    closeHandles();
}

void FtpClient::closeHandles()
{
    // The QUIT that libcurl sends when it closes a live connection must not
    // hang on a box that is gone. The multi handle closes its connections with
    // the timeouts of the easy handle added last.
    CURL* curl = static_cast<CURL*>(m_curl);
    CURLM* multi = static_cast<CURLM*>(m_multi);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (curl_multi_add_handle(multi, curl) == CURLM_OK)
        curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(curl);
    m_multi = nullptr;
    m_curl = nullptr;
}

void FtpClient::renewHandles()
{
    closeHandles();
    m_curl = newHandle();
    m_multi = newMulti();
}

QByteArray FtpClient::urlFor(const QString& path, bool folder) const
{
    QByteArray url = "ftp://" + QUrl::toAce(m_host) + ":" + QByteArray::number(m_port) + "/";
    // A path holds the box's own bytes (core/box_bytes.h) where a name it listed is not UTF-8.
    QByteArray encoded = toBoxBytes(path).toPercentEncoding("/");
    if (folder && !encoded.isEmpty() && !encoded.endsWith('/'))
        encoded += '/';
    return url + encoded;
}

void FtpClient::perform(Call& call, const char* what, const QString& subject)
{
    CURL* curl = static_cast<CURL*>(m_curl);
    call.self = this;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.constData());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Call::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &call);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Call::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &call);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Call::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &call);
    if (call.quote)
        curl_easy_setopt(curl, CURLOPT_QUOTE, call.quote);

    m_replies.clear();
    m_busy = true;
    CURLM* multi = static_cast<CURLM*>(m_multi);
    const CURLcode code = run(multi, curl);
    m_busy = false;
    if (!m_replies.isEmpty())
        m_lastReply = m_replies.last();

    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket); // while the multi handle still lends it
    m_controlSocket = socket == CURL_SOCKET_BAD ? -1 : static_cast<long long>(socket);
    curl_multi_remove_handle(multi, curl); // the multi handle keeps the connection
    curl_easy_reset(curl);                 // drops the options of this call

    if (call.error)
        std::rethrow_exception(call.error);
    if (m_connected && m_controlSocket < 0)
        dropConnection();
    if (code != CURLE_OK) {
        std::string text = std::string("FTP ") + what;
        if (!subject.isEmpty())
            text += " '" + subject.toStdString() + "'";
        text += ": ";
        if (!call.localError.isEmpty()) // libcurl knows only that the callback gave up
            throw FtpLocalFileError(text + call.localError.toStdString());
        text += errorText[0] ? errorText : curl_easy_strerror(code);
        if (!m_lastReply.isEmpty() && !m_lastReply.startsWith("230") && !m_lastReply.startsWith("331"))
            text += " (" + m_lastReply.toStdString() + ")";
        throw FtpError(text);
    }
}

void FtpClient::connectToHost(const QString& host, const QString& user, const QString& password,
                              quint16 port)
{
    if (m_busy)
        throw FtpError("FTP connect: a transfer is running");
    if (m_connected)
        throw FtpError("FTP connect: already connected");
    refuseControlBytes(user);
    // The password itself never goes into a message.
    if (holdsControlBytes(password))
        throw FtpError("the password holds a control character (line break or NUL) and cannot be sent to the box");
    m_host = host;
    m_port = port;
    m_user = user.toUtf8();
    m_password = password.toUtf8();
    renewHandles();

    Call call;
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_URL, urlFor({}, true).constData());
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_NOBODY, 1L);
    perform(call, "connect to", host);
    if (m_controlSocket < 0)
        throw FtpError("FTP connect to '" + host.toStdString() + "': the server closed the connection");
    m_connected = true;
    emit connected();
}

void FtpClient::dropConnection()
{
    renewHandles();
    m_controlSocket = -1;
    if (m_connected) {
        m_connected = false;
        emit disconnected();
    }
}

void FtpClient::quit()
{
    if (m_busy)
        throw FtpError("FTP quit: a transfer is running");
    dropConnection(); // libcurl says QUIT when it closes a live connection
}

void FtpClient::requireConnected(const char* what)
{
    if (m_busy)
        throw FtpError(std::string("FTP ") + what + ": another FTP call is running");
    if (!m_connected)
        throw FtpError(std::string("FTP ") + what + ": not connected");
    checkControlConnection();
}

void FtpClient::checkControlConnection()
{
    if (socketIsStale(m_controlSocket)) {
        dropConnection();
        throw FtpError("the box closed the FTP connection");
    }
}

void FtpClient::put(const QString& localFile, const QString& boxPath)
{
    requireConnected("upload");
    refuseControlBytes(boxPath);
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpLocalFileError("FTP upload: cannot read '" + localFile.toStdString() + "': "
                       + file.errorString().toStdString());
    Call call;
    call.upload = &file;
    call.reportWork = true;
    CURL* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, urlFor(boxPath, false).constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Call::onRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &call);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    perform(call, "upload to", boxPath);
}

void FtpClient::get(const QString& boxPath, const QString& localFile)
{
    requireConnected("download");
    refuseControlBytes(boxPath);
    QFile file(localFile);
    if (file.exists())
        throw FtpLocalFileError("FTP download: the local file '" + localFile.toStdString() + "' already exists");
    // Unbuffered: a write that fails (a full disk) fails in the write callback,
    // with the system's reason, not later when the file is closed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw FtpLocalFileError("FTP download: cannot create '" + localFile.toStdString() + "': "
                       + file.errorString().toStdString());
    Call call;
    call.download = &file;
    call.reportWork = true;
    curl_easy_setopt(static_cast<CURL*>(m_curl), CURLOPT_URL, urlFor(boxPath, false).constData());
    try {
        perform(call, "download of", boxPath);
        if (!call.writePending())
            throw FtpLocalFileError("FTP download of '" + boxPath.toStdString() + "': " + call.localError.toStdString());
    } catch (...) {
        file.close();
        file.remove(); // no half file that could pass for an answer
        throw;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        const std::string reason = file.errorString().toStdString();
        file.remove();
        throw FtpLocalFileError("FTP download of '" + boxPath.toStdString() + "': cannot write '"
                       + localFile.toStdString() + "': " + reason);
    }
}

// One command through libcurl's quote list. The command is marked as one whose
// failure libcurl ignores, because libcurl closes the control connection
// after a failed quote command; its reply is judged here instead.
QStringList FtpClient::command(const QString& line, bool mayFail, const char* what)
{
    refuseControlBytes(line);
    Call call;
    const QByteArray bytes = "*" + toBoxBytes(line);
    call.quote = curl_slist_append(nullptr, bytes.constData());
    CURL* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, urlFor({}, true).constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const QString subject = line.section(' ', 1);
    perform(call, what, subject);
    if (!mayFail) {
        const QString reply = m_replies.isEmpty() ? QString() : m_replies.last();
        if (!(reply.startsWith('2') || reply.startsWith('3'))) {
            std::string text = std::string("FTP ") + what;
            if (!subject.isEmpty())
                text += " '" + subject.toStdString() + "'";
            throw FtpError(text + ": " + (reply.isEmpty() ? std::string("no answer") : reply.toStdString()));
        }
    }
    return m_replies;
}

void FtpClient::remove(const QString& boxPath)
{
    requireConnected("delete");
    command("DELE " + boxPath, false, "delete of");
}

qint64 FtpClient::size(const QString& boxPath)
{
    requireConnected("size");
    const QStringList replies = command("SIZE " + boxPath, true, "size of");
    for (qsizetype i = replies.size() - 1; i >= 0; --i) {
        if (replies[i].startsWith("213 ")) {
            bool ok = false;
            const qint64 value = replies[i].mid(4).trimmed().toLongLong(&ok);
            return ok ? value : -1;
        }
    }
    return -1;
}

bool FtpClient::noop()
{
    if (m_busy)
        return false; // the running transfer keeps the connection alive
    requireConnected("NOOP");
    command("NOOP", false, "NOOP");
    return true;
}

QString FtpClient::currentDir()
{
    requireConnected("current folder");
    const QStringList replies = command("PWD", false, "current folder");
    for (qsizetype i = replies.size() - 1; i >= 0; --i)
        if (replies[i].startsWith("257"))
            return quotedPath(replies[i]);
    throw FtpError("FTP current folder: the server did not say (" + m_lastReply.toStdString() + ")");
}

void FtpClient::changeDir(const QString& folder)
{
    requireConnected("change folder");
    command("CWD " + folder, false, "change folder to");
}

QStringList FtpClient::listing(const QString& folder, bool namesOnly)
{
    refuseControlBytes(folder);
    Call call;
    QByteArray body;
    call.body = &body;
    CURL* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, urlFor(folder, true).constData());
    curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, namesOnly ? 1L : 0L);
    perform(call, "listing of", folder);
    QStringList lines;
    for (const QByteArray& line : body.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (!l.isEmpty())
            lines << QString::fromUtf8(l);
    }
    return lines;
}

QStringList FtpClient::nameList(const QString& folder)
{
    requireConnected("name list");
    return listing(folder, true);
}

QStringList FtpClient::list(const QString& folder)
{
    requireConnected("listing");
    return listing(folder, false);
}

} // namespace tk
