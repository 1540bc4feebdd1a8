#include "image_check.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tkboot {

namespace {

constexpr int kPath = 256;
constexpr int kMaxLinks = 16;

bool join(char* out, const char* a, const char* b)
{
    size_t na = strlen(a), nb = strlen(b);
    if (na + nb + 1 > kPath)
        return false;
    memmove(out + na, b, nb + 1);
    memmove(out, a, na);
    return true;
}

}  // namespace

bool imageHasProgram(const char* root, const char* path)
{
    // `done`: the part already resolved (no links in it, "" is the image's root);
    // `todo`: what is left, components separated by "/".
    char done[kPath] = "";
    char todo[kPath];
    char host[kPath];
    char target[kPath];
    if (!join(todo, "", path))
        return false;
    int links = 0;
    char* rest = todo;
    for (;;) {
        while (*rest == '/')
            ++rest;
        if (!*rest)
            break;
        char* end = strchr(rest, '/');
        size_t n = end ? static_cast<size_t>(end - rest) : strlen(rest);
        char component[kPath];
        memcpy(component, rest, n);
        component[n] = 0;
        rest += n;
        if (strcmp(component, ".") == 0)
            continue;
        if (strcmp(component, "..") == 0) {
            if (char* slash = strrchr(done, '/'))
                *slash = 0;
            continue;
        }
        char next[kPath];
        if (!join(next, done, "/") || !join(next, next, component) || !join(host, root, next))
            return false;
        struct stat st;
        if (::lstat(host, &st) != 0)
            return false;
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return false;
            ssize_t got = ::readlink(host, target, sizeof target - 1);
            if (got <= 0)
                return false;
            target[got] = 0;
            if (target[0] == '/')
                done[0] = 0;
            char remaining[kPath];
            if (!join(remaining, target, *rest ? "/" : "") || !join(remaining, remaining, rest))
                return false;
            strcpy(todo, remaining);
            rest = todo;
            continue;
        }
        strcpy(done, next);
        while (*rest == '/')
            ++rest;
        if (*rest && !S_ISDIR(st.st_mode))
            return false;
    }
    struct stat st;
    if (!join(host, root, done) || ::lstat(host, &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

bool imageCanStart(const char* folder)
{
    return imageHasProgram(folder, "/bin/sh") && imageHasProgram(folder, "/etc/init.d/rcS");
}

}  // namespace tkboot
