// Small wrappers over the system calls the box programs use for files.
#pragma once

#include <stdint.h>

namespace box {

// Writes all `n` bytes (continuing after short writes). False on an error or when the
// file takes no more bytes (a full /tmp).
bool writeAll(int fd, const void* data, uint32_t n);
// Reads until `n` bytes arrived or the end of the file; -1 on an error.
int32_t readFull(int fd, void* data, uint32_t n);
// Opens a file whose existence is the point (the go-on signal); closes it at once.
bool fileOpens(const char* path);
// The byte size of an open file, found by moving to its end and back to its start; -1 when
// the file cannot be moved in.
int64_t fileSize(int fd);
void sleepMs(unsigned ms);
// Closes a descriptor when it is open; always leaves it at -1.
void closeFd(int& fd);

}  // namespace box
