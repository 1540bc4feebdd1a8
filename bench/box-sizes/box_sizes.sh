#!/bin/sh
# box_sizes.sh DIR PROGRAM...: one line per program, "name bytes", then the total.
dir=$1
shift
total=0
for p in "$@"; do
  size=$(wc -c <"$dir/$p")
  printf '%-10s %8d bytes\n' "$p" "$size"
  total=$((total + size))
done
printf '%-10s %8d bytes\n' total "$total"
