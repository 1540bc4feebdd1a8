/*
 * Follows the names in a folder through inotify events and keeps a time-stamped list of them after
 * every change. The constructor records the starting names, then a thread applies each create,
 * delete or move to names_ and appends a full copy to history_. Once that thread runs, it alone
 * touches names_, so the mutex guards just history_, which history() copies out for other threads.
 */
#include "tmp_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

namespace tk {

TmpWatcher::TmpWatcher(const std::filesystem::path& folder)
{
    inotifyFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (inotifyFd_ < 0 || stopFd_ < 0
        || inotify_add_watch(inotifyFd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0)
        throw std::runtime_error("cannot watch " + folder.string());
    // The watch is already on, so a name created during this listing is still reported; the set
    // absorbs one seen both ways.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names_.insert(entry.path().filename().string());
    record();
    thread_ = std::thread([this] { loop(); });
}

TmpWatcher::~TmpWatcher()
{
    // Wakes poll() in loop(), which returns without reading the eventfd. Both descriptors stay
    // open until the join, because the thread polls them.
    std::uint64_t one = 1;
    (void)!write(stopFd_, &one, sizeof one);
    if (thread_.joinable())
        thread_.join();
    close(inotifyFd_);
    close(stopFd_);
}

std::vector<TmpSnapshot> TmpWatcher::history() const
{
    std::lock_guard lock(mutex_);
    return history_;
}

void TmpWatcher::record()
{
    std::lock_guard lock(mutex_);
    history_.push_back({std::chrono::steady_clock::now(), {names_.begin(), names_.end()}});
}

void TmpWatcher::loop()
{
    alignas(inotify_event) char buf[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[1].revents & POLLIN)
            return;
        ssize_t n = read(inotifyFd_, buf, sizeof buf);
        if (n <= 0)
            continue;
        for (char* p = buf; p < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            p += sizeof(inotify_event) + ev->len;
            if (ev->mask & IN_IGNORED)
                return; // the folder went away with the box
            if (ev->len == 0)
                continue;
            if (ev->mask & (IN_CREATE | IN_MOVED_TO))
                names_.insert(ev->name);
            else
                names_.erase(ev->name);
            record();
        }
    }
}

} // namespace tk
