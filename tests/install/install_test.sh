#!/usr/bin/env bash
# install_test.sh BUILD DESKTOP-FILE-VALIDATE: installs BUILD into a temporary prefix, checks
# what lands where, and starts the installed program (without a display, in a home of its own) far
# enough to see that it reads its language texts from PREFIX/share/tunerkeeper; without them
# there it must say so and fail.
set -euo pipefail
build=$1
validate=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
own=$prefix/share/tunerkeeper
for f in bin/tunerkeeper share/tunerkeeper/Locale/English.locale.tkboot.txt share/tunerkeeper/docs/english/flash.htm \
         share/applications/tunerkeeper.desktop share/icons/hicolor/scalable/apps/tunerkeeper.svg; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/bin/tunerkeeper" ] || fail "bin/tunerkeeper is not executable"
[ -n "$validate" ] || fail "desktop-file-validate not found (package desktop-file-utils, scripts/setup)"
"$validate" "$prefix/share/applications/tunerkeeper.desktop" || fail "the desktop entry does not validate"

start() {
  mkdir -p "$work/home/tmp"
  # No display and no platform chosen: the check opens no window, so it needs none.
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" TMPDIR="$work/home/tmp" "$prefix/bin/tunerkeeper" --check-start \
    > "$work/out" 2> "$work/err"
}
start || { cat "$work/out" "$work/err"; fail "the installed program did not start"; }
grep -qxF "own files: $own" "$work/out" || { cat "$work/out" "$work/err"; fail "own files not read from $own"; }
grep -qxF "language: English" "$work/out" || { cat "$work/out"; fail "no language loaded"; }

rm -r "$own/Locale"
if start; then
  cat "$work/out" "$work/err"; fail "started without its language texts"
fi
grep -q "Locale text file not found" "$work/err" || { cat "$work/err"; fail "the missing language texts were not told"; }
echo "installed into a prefix; the program found its own files in $own"
