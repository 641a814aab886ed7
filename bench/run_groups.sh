#!/bin/sh
# Wall time and peak memory of the 100-pile example and of generated groups of 400 and 2000
# piles, each on one thread and on every core, run through the command-line runner. The
# generated groups are the 100-pile example with its 10 x 10 grid of piles replaced by a
# 20 x 20 and a 40 x 50 grid at the same spacing (72 in) under a cap that covers them.
#
#     bench/run_groups.sh [build folder] [threads of the second run]
#
# (default: build, and 0: one per core). Prints one line per run: piles, threads, wall time in
# seconds, peak memory in MB, and the runs that completed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
all=${2:-0}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# generate ROWS COLS: the example with a ROWS x COLS grid of its pile rows.
generate() {
    awk -v rows="$1" -v cols="$2" '
        /^\*\*\* PILE CAP/ { print; getline; printf "%.1f %.1f 60.0\n", 72 * rows, 72 * cols; next }
        /^\*\*\* PILE GROUP ROWS/ {
            print; getline; count = $1
            getline codes; getline factors; getline
            for (i = 2; i <= count; ++i) { getline; getline; getline }
            print rows * cols
            for (i = 0; i < rows; ++i) for (j = 0; j < cols; ++j) {
                print codes; print factors
                printf "0.0 %.1f %.1f 0.0 90.0 0.0\n", -36 * (rows - 1) + 72 * i, -36 * (cols - 1) + 72 * j
            }
            next
        }
        { print }
    ' "$root/examples/group_100_piles.dat"
}

# run INPUT PILES THREADS
run() {
    stem=$(basename "$1" .dat)
    log="$out/time.log"
    /usr/bin/time -v "$build/terva" -q -t "$3" -o "$out/$stem-$3" "$1" >"$out/runner.log" 2>"$log" ||
        { cat "$out/runner.log" "$log"; exit 1; }
    wall=$(sed -n 's/^.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = 60 * s + $i; printf "%.2f", s }')
    kbytes=$(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$log")
    runs=$(grep -c 'ANALYSIS COMPLETED' "$out/$stem-$3/$stem.sta" || true)
    printf '%6d piles  %3s threads  %8s s  %6d MB  %d runs completed\n' "$2" "$3" "$wall" $((kbytes / 1024)) "$runs"
}

generate 20 20 >"$out/group_400_piles.dat"
generate 40 50 >"$out/group_2000_piles.dat"
echo "machine: $(nproc) cores, $(uptime | sed 's/.*load average/load average/')"
for threads in 1 "$all"; do
    run "$root/examples/group_100_piles.dat" 100 "$threads"
    run "$out/group_400_piles.dat" 400 "$threads"
    run "$out/group_2000_piles.dat" 2000 "$threads"
done
