#!/bin/sh
# box_sizes.sh DIR PROGRAM... [-- TOOL...]: one line per file, "name bytes", then the total;
# fails when one of our programs leaves its bounds: the loader must be larger than 40000
# bytes (the PC program counts a smaller one as missing) and fit 96 KiB of the jffs2
# partition, every other program stays under 64 KiB. Tools after "--" have no bound.
dir=$1
shift
total=0
status=0
bounded=1
for p in "$@"; do
  if [ "$p" = -- ]; then bounded=0; continue; fi
  size=$(wc -c <"$dir/$p")
  note=
  [ $bounded = 1 ] && case $p in
    tkboot) if [ "$size" -le 40000 ] || [ "$size" -gt 98304 ]; then note=" (outside 40001..98304)"; fi ;;
    *) if [ "$size" -ge 65536 ]; then note=" (64 KiB or more)"; fi ;;
  esac
  [ -n "$note" ] && status=1
  printf '%-10s %8d bytes%s\n' "$p" "$size" "$note"
  total=$((total + size))
done
printf '%-10s %8d bytes\n' total "$total"
exit $status
