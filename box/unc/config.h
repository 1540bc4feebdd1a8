// Build configuration of the cramfs extraction tool (util-linux's fsck.cramfs) for the box
// and for this machine: what both C libraries offer.
#define PACKAGE "util-linux"
#define PACKAGE_STRING "util-linux 2.38.1"
#define PACKAGE_VERSION "2.38.1"
#define HAVE_ERR_H 1
#define HAVE_ERR 1
#define HAVE_ERRX 1
#define HAVE_WARN 1
#define HAVE_WARNX 1
#define HAVE_FSYNC 1
#define HAVE_LCHOWN 1
#define HAVE_LOFF_T 1
#define HAVE_NANOSLEEP 1
#define HAVE_USLEEP 1
#define HAVE_STRNDUP 1
#define HAVE_STRNLEN 1
#define HAVE_DIRFD 1
#define HAVE_DECL_DIRFD 1
#define HAVE_STDIO_EXT_H 1
#define HAVE___FPENDING 1
#define HAVE_SYS_SYSMACROS_H 1
#define HAVE_STRUCT_STAT_ST_MTIM_TV_NSEC 1
#define HAVE_LOCALE_H 1

// The tool's calls of utimes go to our version for Linux 2.4 (utimes_compat.c). The C
// library's declaration comes first, so its own name for the call stays as it is.
#include <sys/time.h>
int tk_utimes(const char* path, const struct timeval times[2]);
#define utimes tk_utimes
