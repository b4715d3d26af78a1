#!/usr/bin/env bash
# Builds and runs the benchmarks; prints the figures. Not part of the tests.
#   ./scripts/bench.sh            everything
#   ./scripts/bench.sh split      one of: split, onlinelist, roundtrip, fanout, memory
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
which="${1:-all}"
"$root/scripts/build.sh"
if ! command -v redis-server >/dev/null; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends redis-server >/dev/null
fi
# Thousands of connections on each side of the loopback.
ulimit -n "$(ulimit -Hn)"
bench="$root/build/bench"
stage="$root/build/stage"
case "$which" in all|split) echo "== announcements split"; "$bench/bench_split";; esac
case "$which" in all|onlinelist) echo "== online list"; "$bench/bench_onlinelist";; esac
case "$which" in all|roundtrip) echo "== message round trip"; "$bench/bench_roundtrip" 1000;; esac
case "$which" in all|fanout) echo "== directory fan-out"; "$bench/bench_fanout" "$stage/kestrel-directory" "$(command -v redis-server)" 100 1000 5000;; esac
case "$which" in all|memory) echo "== directory memory"; "$bench/bench_fanout" "$stage/kestrel-directory" --memory 10000;; esac
