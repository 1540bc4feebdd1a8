#!/usr/bin/env bash
# Fetches the software floating point of the box programs: the soft-fp folder (and the
# longlong.h it uses) of Debian's glibc source package, the same routines a compiler's
# run-time library builds for a CPU without FPU. The cross compiler's own run-time library
# is built for a PowerPC with FPU, so its helpers are FPU instructions; the receiver build
# compiles these in their place (box/soft_fp/). Only the two parts are unpacked, from the
# package's upstream tarball, into the cache that box/cmake/source-cache.sh names; a second
# run finds them and stops.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=$("$here/../../box/cmake/source-cache.sh")
dir=glibc-2.36-soft-fp
stamp="$cache/.soft-fp-sources"
want="glibc 2.36 soft-fp"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi

echo "setup: fetching the box's software floating point (glibc's soft-fp) into $cache"
work=$(mktemp -d)
chmod 777 "$work"   # apt-get source downloads as the _apt user
trap 'rm -rf "$work"' EXIT
# The deb-src entry comes from the musl step (50-box-musl.sh). Only the upstream tarball is
# needed; a security suite may list a newer version than its mirror serves, so each
# version apt knows is tried, newest first, until the tarball is there.
tarball() { find "$work" -maxdepth 1 -name 'glibc_2.36.orig.tar.*' | head -n 1; }
(cd "$work" && apt-get source -q --download-only glibc >/dev/null 2>&1) || true
if [ -z "$(tarball)" ]; then
  for v in $(apt-cache showsrc glibc | sed -n 's/^Version: //p' | sort -u -r -V); do
    (cd "$work" && apt-get source -q --download-only "glibc=$v" >/dev/null 2>&1) || true
    [ -n "$(tarball)" ] && break
  done
fi
orig=$(tarball)
[ -n "$orig" ] || { echo "setup: cannot fetch glibc 2.36's source package" >&2; exit 1; }
tar -xf "$orig" -C "$work" glibc-2.36/soft-fp glibc-2.36/stdlib/longlong.h
[ -f "$work/glibc-2.36/soft-fp/adddf3.c" ] || { echo "setup: no soft-fp in $orig" >&2; exit 1; }
mkdir -p "$cache"
rm -rf "${cache:?}/$dir"
mkdir "$cache/$dir"
mv "$work/glibc-2.36/soft-fp"/* "$work/glibc-2.36/stdlib/longlong.h" "$cache/$dir/"
echo "$want" >"$stamp"
