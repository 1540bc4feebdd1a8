#!/bin/sh
# Prints where the box's cross-built C library lives: $TK_MUSL_PREFIX when set, else the
# machine-wide cache for root (or when it already exists), else the user's own cache.
if [ -n "${TK_MUSL_PREFIX:-}" ]; then
  echo "$TK_MUSL_PREFIX"
elif [ "$(id -u)" -eq 0 ] || [ -d /var/cache/tunerkeeper/musl-ppc405 ]; then
  echo /var/cache/tunerkeeper/musl-ppc405
else
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/tunerkeeper/musl-ppc405"
fi
