#!/bin/sh
# Prints where the source packages of the box's third-party code are unpacked (the cramfs
# extraction tool and its compression library): $TK_BOX_SOURCE_CACHE when set, else the
# machine-wide cache for root (or when it already exists), else the user's own cache.
if [ -n "${TK_BOX_SOURCE_CACHE:-}" ]; then
  echo "$TK_BOX_SOURCE_CACHE"
elif [ "$(id -u)" -eq 0 ] || [ -d /var/cache/tunerkeeper/src ]; then
  echo /var/cache/tunerkeeper/src
else
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/tunerkeeper/src"
fi
