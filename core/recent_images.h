#pragma once
// The list of recently flashed images: at most five full paths, newest first, no two equal
// when letter case is ignored.
#include <QStringList>

namespace tk {

class RecentImages {
public:
    static constexpr int kMaxEntries = 5;

    // Puts `path` at the top; drops the oldest entry when the list is full. A path that is
    // already listed (in any letter case) changes nothing. True when the list changed.
    bool add(const QString& path);

    // Removes entry `index` (0 = newest); out-of-range indexes change nothing.
    void removeAt(int index);

    const QStringList& newestFirst() const { return paths_; }
    QStringList oldestFirst() const;
    int size() const { return int(paths_.size()); }

private:
    QStringList paths_;
};

} // namespace tk
