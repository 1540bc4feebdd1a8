#include "socket_probe.h"

#ifdef _WIN32
#include <winsock2.h>
#else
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

} // namespace tk
