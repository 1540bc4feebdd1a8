#pragma once
// FTP client of the box connection, on one libcurl easy handle and the multi
// handle that runs it, both kept for the whole connection (passive mode with
// plain PASV, binary transfers).
//
// Every call blocks until it is done. Box paths go to the server unchanged
// (blanks, '#', '?', '%', non-ASCII letters); a name holding CR, LF or NUL is
// refused. Relative paths are relative to the server's current folder.
// work() reports the bytes moved so far during put and get. A NOOP asked for
// while another call runs (from a work() handler) is skipped; any other call
// then raises FtpError. Before each call the control connection is probed, so
// a connection that the server dropped is reported instead of being replaced
// silently.

#include <QObject>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tk {

class FtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A transfer that failed on the PC's side: its local file could not be read, made or written.
class FtpLocalFileError : public FtpError {
public:
    using FtpError::FtpError;
};

class FtpClient : public QObject {
    Q_OBJECT
public:
    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    // Connects and logs in; raises FtpError when already connected or when
    // the connection or the login fails.
    void connectToHost(const QString& host, const QString& user, const QString& password,
                       quint16 port = 21);
    // Sends QUIT and closes; nothing happens when not connected.
    void quit();

    bool isConnected() const { return m_connected; }
    bool isBusy() const { return m_busy; }

    void put(const QString& localFile, const QString& boxPath);
    // Refuses to overwrite an existing local file.
    void get(const QString& boxPath, const QString& localFile);
    void remove(const QString& boxPath);
    // Size in bytes, -1 unless the server answers 213.
    qint64 size(const QString& boxPath);
    // Names (NLST) or detailed lines (LIST) of a folder; empty: the current one.
    QStringList nameList(const QString& folder = {});
    QStringList list(const QString& folder = {});
    QString currentDir();
    void changeDir(const QString& folder);
    // Returns false when the NOOP was skipped because a transfer runs.
    bool noop();

signals:
    void connected();
    void disconnected();
    void work(qint64 bytesMoved);

private:
    struct Call;
    friend struct Call;
    void requireConnected(const char* what);
    void checkControlConnection();
    void dropConnection();
    void closeHandles();
    void renewHandles();
    QByteArray urlFor(const QString& path, bool folder) const;
    QStringList command(const QString& line, bool mayFail, const char* what);
    QStringList listing(const QString& folder, bool namesOnly);
    void perform(Call& call, const char* what, const QString& subject);

    void* m_curl = nullptr;  // CURL*, the options of one call
    void* m_multi = nullptr; // CURLM*, runs the calls and keeps the connection
    QString m_host;
    quint16 m_port = 21;
    QByteArray m_user;
    QByteArray m_password;
    long long m_controlSocket = -1;
    bool m_connected = false;
    bool m_busy = false;
    QString m_lastReply;
    QStringList m_replies; // reply lines of the running call
};

} // namespace tk
