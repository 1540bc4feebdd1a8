#pragma once
// One line of a detailed FTP listing ("drwxr-xr-x    2 root  root   0 Jan  1 00:00 name")
// as the terminal window keeps it for the folder its shell is in.
#include <QString>

namespace tk {

struct DirEntry {
    enum Kind : unsigned char { Folder = 0, File = 1, Executable = 2, Link = 4 };

    QString Name;        // character 57 to the end
    QString Size;        // the 12 characters from character 44
    QString Permissions; // one digit per group of characters 2 to 10 (owner, group, others)
    unsigned char Kind = File;
};

// Positions count from 1; what lies beyond the end of a short line counts as absent.
DirEntry parseDirEntry(const QString& line);

} // namespace tk
