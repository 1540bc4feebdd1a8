#include "reboot.h"

#include "marker.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace box {

namespace {

void runAndWait(const char* path)
{
    char* const argv[] = {const_cast<char*>(path), nullptr};
    // The child only replaces itself or ends, so vfork is enough and costs the C library
    // nothing the receiver's kernel lacks.
    pid_t child = ::vfork();
    if (child == 0) {
        ::execve(path, argv, environ);
        ::_exit(127);
    }
    if (child < 0)
        return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void rebootBox()
{
    toOutput(rebootLine());
    runAndWait("/tmp/rb");
    runAndWait("/var/tmp/rb");
}

}  // namespace box
