#!/usr/bin/env bash
# run_fuzzer.sh BINARY WORKDIR SECONDS [SEED_DIR]: a bounded libFuzzer run; a crash fails the test.
set -eu
bin=$1 work=$2 secs=$3 seed=${4:-}
mkdir -p "$work"
args=("$work")
[ -n "$seed" ] && [ -d "$seed" ] && args+=("$seed")
exec "$bin" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
  -artifact_prefix="$work/" "${args[@]}"
