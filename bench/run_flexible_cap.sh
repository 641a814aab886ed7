#!/bin/sh
# Wall time and peak memory of a flexible cap (180 x 180 x 36 in as a plate of 10 x 10
# elements on 16 nonlinear pipe piles, one load case) beside the rigid cap of the same group
# under the same load, both run through the command-line runner on one core.
#
#     bench/run_flexible_cap.sh [build folder]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flexible="$root/bench/flexible_cap_16_piles.dat"
rigid="$out/rigid_cap_16_piles.dat"
# The rigid cap: cap switch 0 and no plate record.
sed -e '4s/^1 3 0 1 /1 3 0 0 /' -e '7d' "$flexible" >"$rigid"

measure() {
    name=$1
    input=$2
    mkdir -p "$out/$name"
    log="$out/$name/time.log"
    taskset -c 0 /usr/bin/time -v "$build/terva" -q -o "$out/$name" "$input" \
        >"$out/$name/runner.log" 2>"$log" || { cat "$out/$name/runner.log" "$log"; exit 1; }
    seconds=$(sed -n 's/^.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
    kbytes=$(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$log")
    stem=$(basename "$input" .dat)
    outcome=$(grep -c 'ANALYSIS COMPLETED' "$out/$name/$stem.sta" || true)
    echo "$name cap: $outcome run(s) completed, wall time (m:ss) $seconds, peak memory $((kbytes / 1024)) MB ($kbytes kB)"
}
measure flexible "$flexible"
measure rigid "$rigid"
