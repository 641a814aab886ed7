#!/bin/sh
# Wall time and peak memory of the 100-pile example (10 x 10 vertical pipe piles in soft clay
# over sand, one load case and one combination) run through the command-line runner on one
# core. Budget: under 10 s and under 200 MB.
#
#     bench/run_100_pile.sh [build folder]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
log="$out/time.log"
# One core and one thread of pile evaluations; -q keeps the runner's progress thread idle.
taskset -c 0 /usr/bin/time -v "$build/terva" -q -t 1 -o "$out" "$root/examples/group_100_piles.dat" \
    >"$out/runner.log" 2>"$log" || { cat "$out/runner.log" "$log"; exit 1; }
seconds=$(sed -n 's/^.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
kbytes=$(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$log")
runs=$(grep -c 'ANALYSIS COMPLETED' "$out/group_100_piles.sta" || true)
iterations=$(grep -c '^     ITERATION ' "$out/group_100_piles.run" || true)
echo "100-pile group: $runs runs completed, $iterations global iterations"
echo "wall time (m:ss): $seconds"
echo "peak memory: $((kbytes / 1024)) MB ($kbytes kB)"
