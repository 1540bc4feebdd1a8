#include "socket_platform.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#endif

namespace tk {

bool socketIsStale(long long socket)
{
    if (socket < 0)
        return true;
#ifdef _WIN32
    WSAPOLLFD p{};
    p.fd = static_cast<SOCKET>(socket);
    p.events = POLLRDNORM;
    if (WSAPoll(&p, 1, 0) <= 0)
        return false;
    return true;
#else
    pollfd p{};
    p.fd = static_cast<int>(socket);
    p.events = POLLIN;
    if (poll(&p, 1, 0) <= 0)
        return false;
    // Readable without our asking: either the peer closed or it spoke first;
    // both end the session on an FTP control connection.
    return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
#endif
}

void detectDeadPeer(long long socket)
{
    if (socket < 0)
        return;
#ifdef _WIN32
    BOOL on = TRUE;
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
#else
    const int fd = static_cast<int>(socket);
    int on = 1, idle = 30, interval = 10, count = 3;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
#ifdef TCP_KEEPIDLE
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
#endif
#endif
}

void acknowledgeAtOnce(long long socket)
{
#ifdef TCP_QUICKACK
    if (socket < 0)
        return;
    int on = 1; // the system falls back to delayed ACKs by itself, so this is set after every read
    setsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    (void)socket;
#endif
}

} // namespace tk
