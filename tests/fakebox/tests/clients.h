// Ordinary clients for the box's servers: a scripted telnet session and FTP/HTTP over curl.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tk::fakeboxtest {

using namespace std::chrono_literals;

// A TCP connection that keeps every chunk as it arrived.
class TcpClient {
public:
    TcpClient(const std::string& address, int port);
    ~TcpClient();
    bool connected() const { return fd_ >= 0; }
    void send(const std::string& data);
    // Reads until `needle` appears in the text received after position `from`; false on timeout
    // or when the peer closed first.
    bool waitFor(const std::string& needle, std::chrono::milliseconds timeout = 10s, std::size_t from = 0);
    // True when the peer closes the connection within `timeout`.
    bool waitClosed(std::chrono::milliseconds timeout);
    const std::string& text() const { return text_; }
    const std::vector<std::string>& chunks() const { return chunks_; }
    bool closed() const { return closed_; }

protected:
    // Turns received bytes into text; the telnet client removes its commands here.
    virtual void receive(const std::string& bytes) { text_ += bytes; }
    bool readOnce(std::chrono::milliseconds timeout);

    int fd_ = -1;
    bool closed_ = false;
    std::string text_;
    std::vector<std::string> chunks_; // raw bytes of every read
};

// Refuses every telnet option, strips the commands from the text.
class TelnetClient : public TcpClient {
public:
    TelnetClient(const std::string& address, int port = 23) : TcpClient(address, port) {}
    // The program's login dialogue: user name, password, then the prompt "TK>".
    bool login(const std::string& user, const std::string& password);
    // Sends a command and returns what came back before the next prompt ("" on timeout).
    std::string command(const std::string& line, std::chrono::milliseconds timeout = 20s);

protected:
    void receive(const std::string& bytes) override;

private:
    std::string pending_; // an incomplete telnet command
};

// The FTP control connection, line by line.
class FtpControl : public TcpClient {
public:
    explicit FtpControl(const std::string& address) : TcpClient(address, 21) {}
    bool login(const std::string& user, const std::string& password);
    // Sends a command and returns its reply line, "" when none came.
    std::string command(const std::string& line, std::chrono::milliseconds timeout = 10s);
    std::string nextReply(std::chrono::milliseconds timeout = 10s);

private:
    std::size_t consumed_ = 0;
};

struct CurlResult {
    int code = -1;        // CURLcode
    long response = 0;    // last FTP or HTTP response code
    std::string body;
};

std::string ftpUrl(const std::string& address, const std::string& path);
CurlResult ftpUpload(const std::string& url, const std::string& user, const std::string& password,
                     const std::string& data);
CurlResult ftpDownload(const std::string& url, const std::string& user, const std::string& password);
CurlResult ftpNameList(const std::string& url, const std::string& user, const std::string& password);
CurlResult ftpDelete(const std::string& address, const std::string& path, const std::string& user,
                     const std::string& password);
CurlResult httpGet(const std::string& url, const std::string& user, const std::string& password);

} // namespace tk::fakeboxtest
