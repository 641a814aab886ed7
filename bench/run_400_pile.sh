#!/bin/sh
# Wall time and peak memory of a generated 400-pile group: the 100-pile example with its
# 10 x 10 grid of piles replaced by a 20 x 20 grid at the same spacing (72 in) under a cap of
# four times the area, run through the command-line runner on one core.
#
#     bench/run_400_pile.sh [build folder]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
input="$out/group_400_piles.dat"
# Everything of the example but the cap plan and the pile rows, which are written anew.
awk '
    /^\*\*\* PILE CAP/ { print; getline; print "1440.0 1440.0 60.0"; next }
    /^\*\*\* PILE GROUP ROWS/ {
        print; getline; rows = $1
        getline codes; getline factors; getline
        for (i = 2; i <= rows; ++i) { getline; getline; getline }
        print 400
        for (i = 0; i < 20; ++i) for (j = 0; j < 20; ++j) {
            print codes; print factors
            printf "0.0 %.1f %.1f 0.0 90.0 0.0\n", -684 + 72 * i, -684 + 72 * j
        }
        next
    }
    { print }
' "$root/examples/group_100_piles.dat" >"$input"
log="$out/time.log"
# One core and one thread of pile evaluations; -q keeps the runner's progress thread idle.
taskset -c 0 /usr/bin/time -v "$build/terva" -q -t 1 -o "$out" "$input" \
    >"$out/runner.log" 2>"$log" || { cat "$out/runner.log" "$log"; exit 1; }
seconds=$(sed -n 's/^.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
kbytes=$(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$log")
runs=$(grep -c 'ANALYSIS COMPLETED' "$out/group_400_piles.sta" || true)
iterations=$(grep -c '^     ITERATION ' "$out/group_400_piles.run" || true)
echo "400-pile group: $runs runs completed, $iterations global iterations"
echo "wall time (m:ss): $seconds"
echo "peak memory: $((kbytes / 1024)) MB ($kbytes kB)"
