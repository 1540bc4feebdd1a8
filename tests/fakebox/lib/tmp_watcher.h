// Records every change of a folder's list of names (inotify), for the box's /tmp.
#pragma once

#include "fakebox/fakebox.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tk {

class TmpWatcher {
public:
    explicit TmpWatcher(const std::filesystem::path& folder);
    ~TmpWatcher();

    std::vector<TmpSnapshot> history() const;

private:
    void loop();
    void record();

    int inotifyFd_ = -1;
    int stopFd_ = -1;
    std::set<std::string> names_;
    mutable std::mutex mutex_;
    std::vector<TmpSnapshot> history_;
    std::thread thread_;
};

} // namespace tk
