#include "core/recent_images.h"

#include <algorithm>

namespace tk {

bool RecentImages::add(const QString& path)
{
    if (paths_.contains(path, Qt::CaseInsensitive))
        return false;
    if (paths_.size() >= kMaxEntries)
        paths_.removeLast();
    paths_.prepend(path);
    return true;
}

void RecentImages::removeAt(int index)
{
    if (index >= 0 && index < paths_.size())
        paths_.removeAt(index);
}

QStringList RecentImages::oldestFirst() const
{
    QStringList out = paths_;
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace tk
