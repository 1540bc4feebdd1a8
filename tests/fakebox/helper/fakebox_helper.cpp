// fakebox-helper: the small tools the simulated receiver needs besides its servers.
//
//   fakebox-helper pattern SEED SIZE FILE
//       writes SIZE bytes of deterministic pseudo-random content (the same SEED gives the
//       same bytes), used for the flash partition images.
//   fakebox-helper proxy LISTEN_ADDR LISTEN_PORT TARGET_ADDR TARGET_PORT MODE [IDLE_SECONDS [BOX_ROOT]]
//       forwards TCP connections to TARGET. The client's bytes pass unchanged; the server's
//       bytes reach the client re-chunked by MODE:
//         pass   as received
//         split  every line cut in two pieces, sent apart (a partial line arrives alone)
//         join   everything received within 200 ms sent as one chunk
//         bytes  one byte per send
//       With IDLE_SECONDS > 0 a connection whose client stayed silent that long gets
//       "421" and is closed (an FTP server's idle timeout). With BOX_ROOT, a text written into
//       BOX_ROOT/etc/tksim/telnet_cut drops the connection right after the first line from the
//       server that holds it ("telnet cut" in the box's event log): the client gets that line,
//       nothing behind it.
//   fakebox-helper loop IMAGE NODE [OFFSET SIZE]
//       attaches IMAGE (or SIZE bytes of it from byte OFFSET) to a free loop device that
//       detaches itself on its last close, makes NODE a block device node of it and holds it
//       open until killed (or its parent ends), so that the device lives exactly as long as
//       the box and whatever it mounted.
#include "rechunk.h"

#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Hashes the seed into a 64-bit state with FNV-1a, then fills the file from a xorshift generator
// started at that state. An empty seed leaves the start constant as the state. A size of zero or
// less gives an empty file. Returns 1 when the file can't be opened or the stream has failed by
// the end.
int writePattern(const std::string& seed, long long size, const char* path)
{
    std::uint64_t state = 0xcbf29ce484222325ULL;
    for (unsigned char c : seed)
        state = (state ^ c) * 0x100000001b3ULL;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return 1;
    std::vector<char> block(65536);
    // Each block is generated whole and only the last write is shortened: a size of 70000 writes
    // 65536 bytes, then 4464. A smaller size with the same seed therefore gives a prefix of the
    // larger file.
    while (size > 0) {
        for (std::size_t i = 0; i < block.size(); i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The state is copied in the machine's own byte order, so the same bytes come back
            // only on hosts of the same endianness.
            std::memcpy(&block[i], &state, 8);
        }
        auto n = static_cast<std::streamsize>(std::min<long long>(size, block.size()));
        out.write(block.data(), n);
        size -= n;
    }
    return out ? 0 : 1;
}

// Returns a listening IPv4 socket or ends the whole process with status 1, so the caller needs no
// error check. The address must be numeric, since inet_pton resolves no host names.
int listenOn(const char* addr, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a restarted proxy bind again while old connections on the port are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, addr, &sa.sin_addr) != 1 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0
        || listen(fd, 16) != 0) {
        std::perror("fakebox-helper: listen");
        std::exit(1);
    }
    return fd;
}

// Connects with a blocking call and returns the socket, which the caller then owns, or -1 with
// nothing left open.
int connectTo(const char* addr, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, addr, &sa.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Repeats send() because it may take only part of the data. Returns false on the first error;
// empty data succeeds without a send.
bool sendAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE would
        // end the process.
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One proxied connection. Server output waits in `pieces` until its send time.
struct Link {
    int client = -1;
    int server = -1;
    tk::fakebox::Rechunker chunker;
    std::deque<std::string> pieces;
    Clock::time_point nextSend = Clock::now();
    Clock::time_point lastClientByte = Clock::now();
    Clock::time_point joinDeadline{};
    std::string lineSent; // the server's line being sent, up to the last piece
    bool serverClosed = false;
    bool dead = false;

    explicit Link(tk::fakebox::RechunkMode mode) : chunker(mode) {}
};

// The pause after each piece. Without one, TCP could deliver neighbouring pieces to the client in
// a single read. Pass and Join need none, so their pieces go out as soon as they are queued.
std::chrono::milliseconds gapOf(tk::fakebox::RechunkMode mode)
{
    switch (mode) {
    case tk::fakebox::RechunkMode::Bytes: return 3ms;
    case tk::fakebox::RechunkMode::Split: return 30ms;
    default: return 0ms;
    }
}

// The text of BOX_ROOT/etc/tksim/telnet_cut; empty when there is none.
std::string cutText(const std::string& boxRoot)
{
    if (boxRoot.empty())
        return {};
    std::FILE* f = std::fopen((boxRoot + "/etc/tksim/telnet_cut").c_str(), "rb");
    if (!f)
        return {};
    char text[256];
    const std::size_t n = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    std::string cut(text, n);
    while (!cut.empty() && (cut.back() == '\n' || cut.back() == '\r'))
        cut.pop_back();
    return cut;
}

// The piece cut behind the first line end that completes a line holding `cut`; true when it
// was cut there.
bool cutBehindLine(std::string& lineSent, std::string& piece, const std::string& cut)
{
    for (std::size_t i = 0; i < piece.size(); ++i) {
        lineSent.push_back(piece[i]);
        if (piece[i] != '\n')
            continue;
        if (!cut.empty() && lineSent.find(cut) != std::string::npos) {
            piece.resize(i + 1);
            return true;
        }
        lineSent.clear();
    }
    return false;
}

int runProxy(const char* listenAddr, int listenPort, const char* targetAddr, int targetPort,
             tk::fakebox::RechunkMode mode, int idleSeconds, const std::string& boxRoot)
{
    signal(SIGPIPE, SIG_IGN);
    int listener = listenOn(listenAddr, listenPort);
    std::list<Link> links;
    const auto gap = gapOf(mode);
    const auto joinWindow = 200ms;
    char buf[16384];

    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        auto now = Clock::now();
        int timeout = 500;
        for (auto& l : links) {
            fds.push_back({l.client, POLLIN, 0});
            fds.push_back({l.serverClosed ? -1 : l.server, POLLIN, 0});
            if (!l.pieces.empty()) {
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(l.nextSend - now).count();
                timeout = std::min<int>(timeout, std::max<int>(0, static_cast<int>(wait)));
            }
            if (l.joinDeadline != Clock::time_point{}) {
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(l.joinDeadline - now).count();
                timeout = std::min<int>(timeout, std::max<int>(0, static_cast<int>(wait)));
            }
        }
        poll(fds.data(), fds.size(), timeout);
        now = Clock::now();

        if (fds[0].revents & POLLIN) {
            int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                int s = connectTo(targetAddr, targetPort);
                if (s < 0) {
                    close(c);
                } else {
                    int one = 1;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    links.emplace_back(mode);
                    links.back().client = c;
                    links.back().server = s;
                }
            }
        }

        std::size_t i = 1;
        for (auto& l : links) {
            if (i + 1 >= fds.size() + 1)
                break;
            const pollfd& pc = fds[i];
            const pollfd& ps = fds[i + 1];
            i += 2;
            if (pc.fd != l.client)
                continue; // accepted during this pass
            if (pc.revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = recv(l.client, buf, sizeof buf, 0);
                if (n <= 0 || !sendAll(l.server, std::string(buf, static_cast<std::size_t>(n))))
                    l.dead = true;
                else
                    l.lastClientByte = now;
            }
            if (!l.serverClosed && (ps.revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t n = recv(l.server, buf, sizeof buf, 0);
                if (n <= 0) {
                    l.serverClosed = true;
                } else {
                    for (auto& p : l.chunker.feed(std::string(buf, static_cast<std::size_t>(n))))
                        l.pieces.push_back(std::move(p));
                    if (mode == tk::fakebox::RechunkMode::Join && l.joinDeadline == Clock::time_point{})
                        l.joinDeadline = now + joinWindow;
                }
            }
            if (l.joinDeadline != Clock::time_point{} && (now >= l.joinDeadline || l.serverClosed)) {
                for (auto& p : l.chunker.flush())
                    l.pieces.push_back(std::move(p));
                l.joinDeadline = {};
            }
            while (!l.pieces.empty() && now >= l.nextSend && !l.dead) {
                const bool cut = cutBehindLine(l.lineSent, l.pieces.front(), cutText(boxRoot));
                if (!sendAll(l.client, l.pieces.front()))
                    l.dead = true;
                l.pieces.pop_front();
                if (cut) {
                    l.dead = true;
                    if (std::FILE* log = std::fopen((boxRoot + "/etc/tksim/log/event.log").c_str(), "a")) {
                        std::fputs("telnet cut\n", log);
                        std::fclose(log);
                    }
                    break;
                }
                if (gap.count() > 0) {
                    l.nextSend = now + gap;
                    break;
                }
            }
            if (l.serverClosed && l.pieces.empty() && l.joinDeadline == Clock::time_point{})
                l.dead = true;
            if (idleSeconds > 0 && now - l.lastClientByte > std::chrono::seconds(idleSeconds)) {
                sendAll(l.client, "421 Timeout (" + std::to_string(idleSeconds)
                                      + " seconds): closing control connection.\r\n");
                l.dead = true;
            }
        }
        for (auto it = links.begin(); it != links.end();) {
            if (it->dead) {
                close(it->client);
                close(it->server);
                it = links.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Offset and size of 0 attach the whole image. Returns 1 if the set-up fails; on success it stays
// in the pause loop for the life of the process.
int holdLoopDevice(const char* image, const char* node, unsigned long long offset, unsigned long long size)
{
    // The kernel kills this process when its parent ends, which closes the loop descriptor and
    // lets the device detach.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int backing = open(image, O_RDWR | O_CLOEXEC);
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (backing < 0 || control < 0) {
        std::perror("fakebox-helper loop");
        return 1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        // This only names a free device and doesn't reserve it. Another process may configure it
        // first, hence the repeated attempts.
        const int number = ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0)
            break;
        const std::string name = "/dev/loop" + std::to_string(number);
        const int loop = open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (loop < 0)
            continue;
        loop_config config{};
        config.fd = static_cast<unsigned>(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        config.info.lo_offset = offset;
        config.info.lo_sizelimit = size;
        // Backing file, range and autoclear flag are set in one call, so the device is never
        // attached without the flag.
        if (ioctl(loop, LOOP_CONFIGURE, &config) != 0) {
            close(loop); // another box took it first
            continue;
        }
        // The loop driver keeps its own reference to the image; only the descriptor of the device
        // has to stay open.
        close(backing);
        struct stat st {};
        // mknod fails on an existing path, so a node left from an earlier run has to go first. A
        // missing one is no error.
        unlink(node);
        if (fstat(loop, &st) != 0 || mknod(node, S_IFBLK | 0660, st.st_rdev) != 0) {
            std::perror("fakebox-helper loop: node");
            return 1;
        }
        // A handled signal makes pause() return, so it is called again.
        for (;;)
            pause();
    }
    std::fprintf(stderr, "fakebox-helper loop: no free loop device\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "pattern")
        return writePattern(args[1], std::strtoll(args[2].c_str(), nullptr, 0), args[3].c_str());
    if (args.size() >= 6 && args.size() <= 8 && args[0] == "proxy") {
        tk::fakebox::RechunkMode mode;
        if (!tk::fakebox::parseRechunkMode(args[5], mode)) {
            std::fprintf(stderr, "fakebox-helper: unknown mode %s\n", args[5].c_str());
            return 2;
        }
        int idle = args.size() >= 7 ? std::atoi(args[6].c_str()) : 0;
        return runProxy(args[1].c_str(), std::atoi(args[2].c_str()), args[3].c_str(),
                        std::atoi(args[4].c_str()), mode, idle, args.size() == 8 ? args[7] : std::string());
    }
    if ((args.size() == 3 || args.size() == 5) && args[0] == "loop") {
        const bool part = args.size() == 5;
        return holdLoopDevice(args[1].c_str(), args[2].c_str(), part ? std::stoull(args[3]) : 0,
                              part ? std::stoull(args[4]) : 0);
    }
    std::fprintf(stderr,
                 "usage: fakebox-helper pattern SEED SIZE FILE\n"
                 "       fakebox-helper loop IMAGE NODE [OFFSET SIZE]\n"
                 "       fakebox-helper proxy LADDR LPORT TADDR TPORT pass|split|join|bytes [IDLE_S [BOX_ROOT]]\n");
    return 2;
}
