#include "terminal/dir_entry.h"

namespace tk {

namespace {

// Character n (from 1) of the line, or none.
QChar at(const QString& line, int n)
{
    return n >= 1 && n <= line.size() ? line[n - 1] : QChar();
}

} // namespace

DirEntry parseDirEntry(const QString& line)
{
    DirEntry entry;
    entry.Name = line.size() >= 57 ? line.mid(56) : QString();
    entry.Size = line.size() >= 44 ? line.mid(43, 12) : QString();

    for (int group = 0; group < 3; ++group) {
        const int first = 2 + group * 3;
        int digit = 0;
        if (at(line, first) == QLatin1Char('r'))
            digit += 4;
        if (at(line, first + 1) == QLatin1Char('w'))
            digit += 2;
        if (at(line, first + 2) == QLatin1Char('x'))
            digit += 1;
        entry.Permissions += QChar('0' + digit);
    }
    bool anyExecute = false;
    for (int n = 2; n <= 10; ++n)
        anyExecute = anyExecute || at(line, n) == QLatin1Char('x');

    const QChar type = at(line, 1);
    if (type == QLatin1Char('d'))
        entry.Kind = DirEntry::Folder;
    else if (type == QLatin1Char('l'))
        entry.Kind = DirEntry::Link;
    else if (type == QLatin1Char('-') && anyExecute)
        entry.Kind = DirEntry::Executable;
    else
        entry.Kind = DirEntry::File;
    return entry;
}

} // namespace tk
