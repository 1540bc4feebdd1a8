#!/usr/bin/env bash
# Cross-builds the C library of the box programs: Debian's musl source package for the
# receiver's PowerPC 405 without FPU, static only. The result lives outside the project
# (see box/cmake/musl-prefix.sh) and is built once; a second run finds it and stops.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=$("$here/../../box/cmake/musl-prefix.sh")
flags="-mcpu=405 -msoft-float -mlong-double-64"
stamp="$prefix/.built"
want="musl 1.2.3 powerpc-linux-gnu $flags"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get source needs a deb-src entry for the suites the machine installs from.
src_list=/etc/apt/sources.list.d/tunerkeeper-src.sources
if ! apt-cache showsrc musl 2>/dev/null | grep -q '^Package: musl'; then
  if [ ! -f "$src_list" ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/p; /^Types:/!p' \
        /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list" >/dev/null
    else
      grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' |
        as_root tee /etc/apt/sources.list.d/tunerkeeper-src.list >/dev/null
    fi
  fi
  as_root apt-get update -q
fi

echo "setup: cross-building musl for the box into $prefix"
work=$(mktemp -d)
chmod 777 "$work"   # apt-get source downloads as the _apt user
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -q musl >/dev/null)
srcdir=$(find "$work" -maxdepth 1 -type d -name 'musl-*' | head -n 1)
version=$(sed -n 's/^#define VERSION "\(.*\)"/\1/p' "$srcdir/src/internal/version.h" 2>/dev/null || true)
[ -n "$version" ] || version=$(cat "$srcdir/VERSION")
case "$version" in
  1.2.3*) ;;
  *) echo "setup: expected musl 1.2.3, the source package holds $version" >&2; exit 1 ;;
esac

mkdir -p "$prefix"
(
  cd "$srcdir"
  CC=powerpc-linux-gnu-gcc CROSS_COMPILE=powerpc-linux-gnu- \
    CFLAGS="$flags -Os -ffunction-sections -fdata-sections" \
    ./configure --target=powerpc-linux-gnu --prefix="$prefix" --disable-shared >"$work/configure.log"
  make -j"${TK_JOBS:-$(nproc)}" >"$work/make.log" 2>&1 || { tail -n 40 "$work/make.log" >&2; exit 1; }
  make install >"$work/install.log" 2>&1
)
echo "$want" >"$stamp"
