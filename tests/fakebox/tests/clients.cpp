/*
 * Talks to the box's telnet, FTP and HTTP servers as plain clients would. The socket clients share
 * one path: readOnce() takes what a single recv() returns, keeps it raw in chunks_ and hands it to
 * the virtual receive(), which extends text_. The waiting methods repeat that until a deadline and
 * search text_ by position; nothing is removed from it, so each search must start behind what was
 * already handled. The curl helpers stand apart: start() sets up a handle, the caller adds
 * options, and finish() runs and frees it.
 */
#include "clients.h"

#include <algorithm>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tk::fakeboxtest {

TcpClient::TcpClient(const std::string& address, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    // After a failed connect fd_ stays -1, which makes connected() false and turns later sends and
    // reads into no-ops.
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        fd_ = fd;
    else
        close(fd);
}

TcpClient::~TcpClient()
{
    if (fd_ >= 0)
        close(fd_);
}

void TcpClient::send(const std::string& data)
{
    // Without MSG_NOSIGNAL, writing to a connection the box has dropped would raise SIGPIPE and
    // end the test process.
    if (fd_ >= 0)
        (void)!::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
}

// False means a timeout, an error or a closed peer alike; callers look at closed_ to tell them
// apart.
bool TcpClient::readOnce(std::chrono::milliseconds timeout)
{
    if (fd_ < 0 || closed_)
        return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative value an error such as a reset; both count as
    // closed.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    chunks_.emplace_back(buf, static_cast<std::size_t>(n));
    receive(chunks_.back());
    return true;
}

bool TcpClient::waitFor(const std::string& needle, std::chrono::milliseconds timeout, std::size_t from)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looked at before the clock and closed_, so text that has already arrived is found even
        // after the peer has closed.
        if (text_.size() > from && text_.find(needle, from) != std::string::npos)
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || closed_)
            return false;
        readOnce(left);
    }
}

bool TcpClient::waitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        readOnce(left);
    }
    return true;
}

// Telnet commands may be split between reads, so an unfinished one waits in pending_ and is put
// before the next bytes. If a read ends with 255 253 and the next starts with 1, the joined 255
// 253 1 is answered with 255 252 1.
void TelnetClient::receive(const std::string& bytes)
{
    constexpr unsigned char IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;
    std::string data = pending_ + bytes;
    pending_.clear();
    for (std::size_t i = 0; i < data.size(); ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        if (c != IAC) {
            text_ += data[i];
            continue;
        }
        if (i + 1 >= data.size()) {
            pending_ = data.substr(i);
            return;
        }
        auto cmd = static_cast<unsigned char>(data[i + 1]);
        // A doubled 255 stands for one data byte of that value.
        if (cmd == IAC) {
            text_ += data[i];
            ++i;
        } else if (cmd >= WILL && cmd <= DONT) {
            if (i + 2 >= data.size()) {
                pending_ = data.substr(i);
                return;
            }
            // DO is refused with WONT and WILL with DONT. WONT and DONT get no answer, so two
            // sides cannot keep replying to each other.
            char reply[3] = {char(IAC), char(cmd == DO || cmd == DONT ? WONT : DONT), data[i + 2]};
            if (cmd == DO || cmd == WILL)
                send(std::string(reply, 3));
            i += 2;
        } else if (cmd == SB) {
            std::size_t end = data.find(std::string{char(IAC), char(SE)}, i + 2);
            if (end == std::string::npos) {
                pending_ = data.substr(i);
                return;
            }
            // Leaves i on the SE byte; the loop's own step then moves past it.
            i = end + 1;
        } else {
            ++i;
        }
    }
}

bool TelnetClient::login(const std::string& user, const std::string& password)
{
    if (!waitFor("login"))
        return false;
    send(user + "\r");
    // Searches behind the last "login" seen, 5 being the length of that word.
    if (!waitFor("Password", 10s, text_.rfind("login") + 5))
        return false;
    std::size_t asked = text_.rfind("Password") + 8;
    send(password + "\r");
    // The program answers the first line after the password with the prompt command.
    if (!waitFor("\n", 10s, asked))
        return false;
    send("PS1=\"TK>\"\r");
    if (!waitFor("PS1=\"TK>\"", 10s, asked))
        return false;
    // The echo of the typed line itself contains TK>, so the search for the real prompt starts
    // behind it: PS1="TK>" is 9 characters long.
    return waitFor("TK>", 10s, text_.find("PS1=\"TK>\"", asked) + 9);
}

// Relies on the terminal's echo to find where the output starts. For "echo back" the new text is
// "echo back\r\nback\r\nTK>", and "back\r\n" is returned. The output must not contain TK> itself,
// as it is cut at the first one.
std::string TelnetClient::command(const std::string& line, std::chrono::milliseconds timeout)
{
    std::size_t from = text_.size();
    send(line + "\r");
    if (!waitFor(line, timeout, from))
        return {};
    std::size_t start = text_.find(line, from) + line.size();
    if (!waitFor("TK>", timeout, start))
        return {};
    std::size_t end = text_.find("TK>", start);
    std::string out = text_.substr(start, end - start);
    if (out.rfind("\r\n", 0) == 0)
        out.erase(0, 2);
    return out;
}

bool FtpControl::login(const std::string& user, const std::string& password)
{
    // The greeting has to be taken first, or it would pass for the reply to USER.
    if (nextReply().rfind("220", 0) != 0)
        return false;
    if (command("USER " + user).rfind("331", 0) != 0)
        return false;
    return command("PASS " + password).rfind("230", 0) == 0;
}

std::string FtpControl::nextReply(std::chrono::milliseconds timeout)
{
    // A reply ends with a line "NNN text"; lines "NNN-text" and others continue it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::size_t eol = text_.find("\r\n", consumed_);
        if (eol != std::string::npos) {
            std::string line = text_.substr(consumed_, eol - consumed_);
            // Moves on past continuation lines too, so after "230-Hello" and "230 Done" just the
            // second is returned and the next call starts behind it.
            consumed_ = eol + 2;
            if (line.size() >= 4 && isdigit(static_cast<unsigned char>(line[0])) && line[3] == ' ')
                return line;
            continue;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || closed_)
            return {};
        readOnce(left);
    }
}

std::string FtpControl::command(const std::string& line, std::chrono::milliseconds timeout)
{
    send(line + "\r\n");
    return nextReply(timeout);
}

namespace {

size_t collect(char* data, size_t size, size_t n, void* out)
{
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// Points to the caller's string, which must outlive the transfer; at counts the bytes already
// handed over.
struct Upload {
    const std::string* data;
    std::size_t at = 0;
};

// Curl calls this repeatedly; once all data is handed over len is 0, which tells it that the
// upload has ended.
size_t feed(char* buf, size_t size, size_t n, void* in)
{
    auto* up = static_cast<Upload*>(in);
    size_t len = std::min(size * n, up->data->size() - up->at);
    std::copy_n(up->data->data() + up->at, len, buf);
    up->at += len;
    return len;
}

// The handle keeps the address of r.body, so r must stay in place until finish() has run.
CURL* start(const std::string& url, const std::string& user, const std::string& password, CurlResult& r)
{
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    return c;
}

CurlResult finish(CURL* c, CurlResult& r)
{
    r.code = curl_easy_perform(c);
    // The response code belongs to the handle, so it is read before the cleanup.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.response);
    curl_easy_cleanup(c);
    return r;
}

} // namespace

// The encoded slash makes the path start at the server's root instead of the login folder:
// "/tmp/img" and "tmp/img" both end in "/%2Ftmp/img".
std::string ftpUrl(const std::string& address, const std::string& path)
{
    return "ftp://" + address + "/%2F" + path.substr(path.rfind('/', 0) == 0 ? 1 : 0);
}

CurlResult ftpUpload(const std::string& url, const std::string& user, const std::string& password,
                     const std::string& data)
{
    CurlResult r;
    Upload up{&data};
    CURL* c = start(url, user, password, r);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, feed);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    return finish(c, r);
}

CurlResult ftpDownload(const std::string& url, const std::string& user, const std::string& password)
{
    CurlResult r;
    return finish(start(url, user, password, r), r);
}

CurlResult ftpNameList(const std::string& url, const std::string& user, const std::string& password)
{
    CurlResult r;
    CURL* c = start(url, user, password, r);
    // Asks for bare names instead of a full listing; the URL must end in a slash for curl to take
    // it as a folder.
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    return finish(c, r);
}

CurlResult ftpDelete(const std::string& address, const std::string& path, const std::string& user,
                     const std::string& password)
{
    CurlResult r;
    CURL* c = start("ftp://" + address + "/", user, password, r);
    curl_slist* quote = curl_slist_append(nullptr, ("DELE " + path).c_str());
    curl_easy_setopt(c, CURLOPT_QUOTE, quote);
    // Without this curl would also list the folder after the DELE command.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    CurlResult done = finish(c, r);
    // Curl uses the list during the transfer without copying it, so it is freed only after
    // finish().
    curl_slist_free_all(quote);
    return done;
}

// An HTTP error such as 404 still gives code 0, as the transfer itself worked; callers check
// response for it.
CurlResult httpGet(const std::string& url, const std::string& user, const std::string& password)
{
    CurlResult r;
    return finish(start(url, user, password, r), r);
}

} // namespace tk::fakeboxtest
