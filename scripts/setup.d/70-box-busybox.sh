#!/usr/bin/env bash
# Builds the simulated receiver's own busybox (tests/fakebox): Debian's busybox source
# package, configured like Debian's static build but with only the receiver's tools: ash and
# the applets listed below. The shell runs no applet unless PATH leads to it (no standalone
# shell, applets not preferred) and has no printf builtin. Built once for this machine into
# the cache that box/cmake/source-cache.sh names; a second run finds it and stops.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=$("$here/../../box/cmake/source-cache.sh")

# The receiver's tools. sfdisk and mkfs.ext3 are no busybox applets: the simulated box has
# stand-ins of its own (tests/fakebox/skeleton/bin).
applets="sh ash mount umount dd du cp mv rm mkdir chmod echo grep ls uname killall chroot
lsmod rmmod wget tar df cat ps ifconfig free clear test ["
# Config symbols of those applets and of the multi-call entry "busybox" itself (ash's "sh"
# and "ash" come with ASH and SH_IS_ASH; "[" is TEST1).
symbols="BUSYBOX SH_IS_ASH ASH MOUNT UMOUNT DD DU CP MV RM MKDIR CHMOD ECHO GREP LS UNAME KILLALL CHROOT
LSMOD RMMOD WGET TAR DF CAT PS IFCONFIG FREE CLEAR TEST TEST1"
# Names go out as their bytes wherever they are valid UTF-8, whatever the environment says
# (the receiver's ls writes names as they are): no check of LANG for UTF-8, and no
# character above some code point taken for unprintable.
off="FEATURE_SH_STANDALONE FEATURE_PREFER_APPLETS ASH_PRINTF FEATURE_SH_EMBEDDED_SCRIPTS FEATURE_CHECK_UNICODE_IN_ENV"

version=1.35.0
out="$cache/busybox-box"
stamp="$cache/.busybox-box"
want="busybox $version static, UTF-8 names as they are, typed bytes as they are, wget login as written: $(echo $applets) / $(echo $symbols) / off: $off"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -x "$out/busybox" ]; then
  exit 0
fi

. "$here/../source-package.sh"

echo "setup: building the simulated receiver's busybox into $out"
work=$(mktemp -d)
chmod 777 "$work"   # apt-get source downloads as the _apt user
trap 'rm -rf "$work"' EXIT
src="$cache/busybox-$version"
if [ ! -f "$src/Makefile" ]; then
  fetch busybox
  [ -d "$work/busybox-$version" ] || { echo "setup: expected busybox-$version in the source package" >&2; exit 1; }
  mkdir -p "$cache"
  rm -rf "$src"
  mv "$work/busybox-$version" "$src"
fi

# The receiver's wget sends the user and password of a URL exactly as written; this one
# would percent-decode them (and read "+" as a blank) first.
build="$work/build"
mkdir -p "$build"
cp -a "$src" "$work/src"
src="$work/src"
sed -i 's|h->user = xstrdup(percent_decode_in_place(h->host, /\*strict:\*/ 0));|h->user = xstrdup(h->host);|' \
  "$src/networking/wget.c"
grep -qF 'h->user = xstrdup(h->host);' "$src/networking/wget.c" ||
  { echo "setup: busybox's wget decodes its login elsewhere" >&2; exit 1; }

# Every applet's symbol (the IF_X of its "//applet:" line) off but the wanted ones.
cp "$src/debian/config/pkg/static" "$build/.config"
all=$(grep -rhoE '^//applet:(IF_[A-Z0-9_]+\()+' --include='*.c' "$src" --exclude-dir=.pc --exclude-dir=debian |
  grep -oE 'IF_[A-Z0-9_]+' | sed 's/^IF_//' | sort -u)
for sym in $all $off; do
  case " $(echo $symbols) " in *" $sym "*) continue ;; esac
  sed -i -e "s/^CONFIG_$sym=.*/# CONFIG_$sym is not set/" "$build/.config"
done
for sym in $symbols; do
  grep -q "^CONFIG_$sym=y" "$build/.config" || { echo "setup: busybox's static config lacks $sym" >&2; exit 1; }
done
# The receiver's shell takes the bytes of a command line as typed, also those that are not
# UTF-8 (a folder named in an ANSI code page); this one's line editing would put "?" there.
sed -i -e 's/^CONFIG_STATIC=.*/CONFIG_STATIC=y/' -e 's/^CONFIG_LAST_SUPPORTED_WCHAR=.*/CONFIG_LAST_SUPPORTED_WCHAR=0/' \
  -e 's/^# CONFIG_UNICODE_PRESERVE_BROKEN is not set/CONFIG_UNICODE_PRESERVE_BROKEN=y/' "$build/.config"
make -C "$src" O="$build" oldconfig </dev/null >"$work/config.log" 2>&1 ||
  { tail -n 40 "$work/config.log" >&2; exit 1; }
grep -q '^CONFIG_UNICODE_SUPPORT=y' "$build/.config" && grep -q '^CONFIG_LAST_SUPPORTED_WCHAR=0$' "$build/.config" &&
  grep -q '^CONFIG_UNICODE_PRESERVE_BROKEN=y' "$build/.config" &&
  ! grep -q '^CONFIG_FEATURE_CHECK_UNICODE_IN_ENV=y' "$build/.config" ||
  { echo "setup: busybox's static config does not write UTF-8 names as they are" >&2; exit 1; }
make -C "$src" O="$build" -j"${TK_JOBS:-3}" busybox >"$work/make.log" 2>&1 ||
  { tail -n 40 "$work/make.log" >&2; exit 1; }

# The result has exactly the wanted applets.
got=$("$build/busybox" --list | sort | tr '\n' ' ')
expected=$(printf '%s\n' $applets | sort | tr '\n' ' ')
[ "$got" = "$expected" ] || { echo "setup: the box's busybox has the applets $got, expected $expected" >&2; exit 1; }

mkdir -p "$out"
cp "$build/busybox" "$out/busybox.new"
cp "$build/.config" "$out/config"
mv "$out/busybox.new" "$out/busybox"
echo "$want" >"$stamp"
