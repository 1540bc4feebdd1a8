// CJ_merge: carries the user's settings into a multiboot image at its first start. Runs
// inside the image's root, started once by the image's start script (no arguments, no
// output). The image's configuration keeps its own lines except the keys named in
// /bin/CJ_data, which come from the previous system's configuration /bin/CJ_old; then the
// other carried-over files in /bin/CJ_/ go into place and CJ_merge removes itself and its
// work files. When the merged file cannot be written whole it ends with status 255 and
// leaves every input in place, so the merge runs again at the next start.
#include "merge.h"

#include "../common/io.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace box;

constexpr const char* kConfig = "/var/tuxbox/config/enigma/config";
constexpr const char* kMerged = "/bin/CJ_out";

// Runs a command line through the shell, its messages silenced, and returns its exit status
// (-1 when it could not run). Globs in the command are the shell's.
int shell(const char* command)
{
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        for (int fd = 1; fd <= 2; ++fd)
            null >= 0 ? ::dup2(null, fd) : ::close(fd);
        const char* argv[] = {"sh", "-c", command, nullptr};
        ::execv("/bin/sh", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrefixTable table;

}  // namespace

int main()
{
    int out = ::open(kMerged, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        return 255;

    shell("rm -f /bin/CJ_new");
    // A copy cut short (a full flash) would lose the image's own settings in the merge.
    if (shell("cp /var/tuxbox/config/enigma/config /bin/CJ_new") != 0 && ::access(kConfig, F_OK) == 0) {
        closeFd(out);
        ::unlink(kMerged);
        shell("rm -f /bin/CJ_new");
        return 255;
    }

    MergeEnd end = mergeConfig({"/bin/CJ_data", "/bin/CJ_new", "/bin/CJ_old"}, out, table);
    if (::close(out) != 0 && end == MergeEnd::Merged)
        end = MergeEnd::WriteFailed;
    if (end == MergeEnd::WriteFailed) {
        ::unlink(kMerged);
        shell("rm -f /bin/CJ_new");
        return 255;
    }

    shell("cp /bin/CJ_/satellites.xml /var/etc/");
    shell("rm -f /bin/CJ_/satellites.xml");
    shell("cp /bin/CJ_/* /bin/CJ_/*.* /var/tuxbox/config/enigma/");
    if (end == MergeEnd::Merged && shell("cp /bin/CJ_out /var/tuxbox/config/enigma/config") != 0) {
        // Put the image's own configuration back and keep the inputs for the next start.
        shell("cp /bin/CJ_new /var/tuxbox/config/enigma/config");
        return 255;
    }
    shell("rm -f /bin/CJ_*");
    shell("rm -rf /bin/CJ_");
    return 0;
}
