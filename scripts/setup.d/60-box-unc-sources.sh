#!/usr/bin/env bash
# Fetches the source packages of the cramfs extraction tool that the box runs as unc:
# Debian's util-linux (fsck.cramfs --extract) and zlib. The build compiles them for the
# receiver and for this machine (box/unc/). Unpacked once into the cache that
# box/cmake/source-cache.sh names; a second run finds them and stops.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=$("$here/../../box/cmake/source-cache.sh")
stamp="$cache/.unc-sources"
want="util-linux 2.38.1 zlib 1.2.13"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi

. "$here/../source-package.sh"

echo "setup: fetching the sources of the box's cramfs extraction tool into $cache"
work=$(mktemp -d)
chmod 777 "$work"   # apt-get source downloads as the _apt user
trap 'rm -rf "$work"' EXIT
fetch util-linux
fetch zlib
mkdir -p "$cache"
for dir in util-linux-2.38.1 zlib-1.2.13.dfsg; do
  [ -d "$work/$dir" ] || { echo "setup: expected $dir in the source packages" >&2; exit 1; }
  rm -rf "${cache:?}/$dir"
  mv "$work/$dir" "$cache/$dir"
done
echo "$want" >"$stamp"
