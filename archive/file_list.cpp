/*
 * Collects paths from the caller's items and from folder scans, then checks each one and turns it
 * into a sorted archive entry. Collecting comes first and keeps the order found, because that
 * order decides which of two files with the same name stays. Problems with single files are
 * reported without stopping the loop, so one call can show several of them. The result is false
 * after such a problem, though entries may still hold the good files.
 */
#include "file_list.h"

#include <algorithm>

#include "messages.h"
#include "names.h"
#include "platform_io.h"
#include "zip_format.h"

namespace tk::archive {

namespace {

using Report = std::function<void(const std::string&)>;

// A file name against a mask: base names and extensions apart, so "*.*" takes every name.
bool nameFitsMask(const std::string& mask, const std::string& name)
{
    return WildcardMatch(BaseNameOf(mask), BaseNameOf(name)) && WildcardMatch(FileExtOf(mask), FileExtOf(name));
}

// Every file of folder that fits mask, then the same in each subfolder (symbolic links to
// folders are not followed), in the order the file system lists them.
void scan(const std::string& folder, const std::string& mask, std::vector<std::string>& taken)
{
    // Subfolders wait until the folder's own files are taken, so a file deeper down comes later
    // and wins over one of the same name above it.
    std::vector<std::string> subfolders;
    for (const FolderItem& item : listFolder(folder)) {
        const std::string path = folder + item.name;
        if (item.folder)
            subfolders.push_back(path + "/");
        else if (nameFitsMask(mask, item.name) && fileStatus(path).regular)
            taken.push_back(path);
    }
    for (const std::string& sub : subfolders)
        scan(sub, mask, taken);
}

std::string folderPartOf(const std::string& item)
{
    const auto slash = item.rfind('/');
    return slash == std::string::npos ? std::string() : item.substr(0, slash + 1);
}

void insertSorted(std::vector<TZipEntry>& entries, TZipEntry entry)
{
    // Compares bytes as unsigned. Where char is signed, UTF-8 bytes from 0x80 up would otherwise
    // sort before ASCII.
    const auto byName = [](const TZipEntry& e, const std::string& n) {
        return std::lexicographical_compare(e.Name.begin(), e.Name.end(), n.begin(), n.end(),
                                            [](char x, char y) {
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    };
    auto at = std::lower_bound(entries.begin(), entries.end(), entry.Name, byName);
    // Names are compared without their folder: a/x.txt followed by b/x.txt leaves one entry, with
    // folder b/.
    if (at != entries.end() && at->Name == entry.Name)
        *at = std::move(entry);
    else
        entries.insert(at, std::move(entry));
}

}  // namespace

bool buildFileList(const FileListRequest& request, const Report& report, std::vector<TZipEntry>& entries)
{
    entries.clear();
    if (!request.overwrite && fileStatus(request.arcFile).exists) {
        report(msg::noOverwriteRights(request.arcFile));
        return false;
    }

    std::string base = request.baseDir;
    // scan() joins folder and file name directly, so the slash has to be there.
    if (!base.empty() && base.back() != '/')
        base += '/';

    // Items named one by one must exist (unless they name the archive); patterns may find
    // nothing.
    const std::string archive = absolutePath(request.arcFile);
    std::vector<std::string> taken, missing;
    // An item that names the archive is passed over silently and does not count as missing.
    auto takeNamed = [&](const std::string& item) {
        if (FileMaskMatch(absolutePath(item), archive))
            return;
        if (fileStatus(item).regular)
            taken.push_back(item);
        else
            missing.push_back(item);
    };
    if (!base.empty() && fileStatus(base).folder) {
        if (request.list.empty())
            scan(base, "*.*", taken);
        for (const std::string& item : request.list) {
            if (item.find('*') == std::string::npos)
                takeNamed(item);
            else if (item.find('/') == std::string::npos)
                scan(base, item, taken);
            // A pattern with a folder part of its own is not used.
        }
    } else {
        // With no usable base folder there is nothing to scan, so an empty list ends here.
        if (request.list.empty()) {
            report(msg::kNoFilesForCompress);
            return false;
        }
        for (const std::string& item : request.list)
            takeNamed(item);
    }

    bool complete = true;
    for (const std::string& item : taken) {
        const std::string folder = folderPartOf(item);
        const std::string name = FileNameOf(item);
        // A scan can also find the archive when it lies in the base folder.
        if (FileMaskMatch(absolutePath(folder + name), archive))
            continue;  // the archive itself
        // The status is read anew for size and time, and a file that has gone since it was
        // collected counts as missing.
        const FileStatus st = fileStatus(item);
        if (!st.regular) {
            missing.push_back(item);
            continue;
        }
        if (name.empty() || name.size() > kMaxEntryName) {
            report(msg::nameTooLong(item));
            complete = false;
            continue;
        }
        if (st.size > kMaxArchiveOffset) {
            report(msg::fileTooLarge(item));
            complete = false;
            continue;
        }
        const DosDateTime when = toDosDateTime(st.modified);
        insertSorted(entries, TZipEntry{folder, name, static_cast<std::int64_t>(st.size), when.date, when.time});
    }

    // 65535 entries still fit; 65536 do not.
    if (entries.size() > 0xFFFF) {  // the end record counts entries in 16 bits
        report(msg::kTooManyFiles);
        complete = false;
    }
    // A list left empty by names or sizes refused above has had its report already, so complete
    // keeps this message away.
    if (entries.empty() && complete) {
        report(msg::kNothingToShrink);
        return false;
    }
    // Missing files are named together after the loop, by bare name without the folder.
    for (const std::string& item : missing)
        report(msg::cannotOpen(FileNameOf(item)));
    return complete && missing.empty();
}

}  // namespace tk::archive
