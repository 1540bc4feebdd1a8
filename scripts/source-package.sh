# Sourced by the set-up steps that build the box's third-party code from Debian's source
# packages. fetch PACKAGE unpacks the package into "$work" (which the step made, mode 777:
# apt-get source downloads as the _apt user). The deb-src entry comes from the musl step
# (50-box-musl.sh), which runs first. A security suite may list a newer source version than
# its mirror serves: each version apt knows is tried, newest first, until one downloads.
fetch() {
  local pkg=$1 v
  (cd "$work" && apt-get source -q "$pkg" >/dev/null 2>&1) && return 0
  for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u -r -V); do
    (cd "$work" && apt-get source -q "$pkg=$v" >/dev/null 2>&1) && return 0
  done
  echo "setup: cannot fetch the source package $pkg" >&2
  return 1
}
