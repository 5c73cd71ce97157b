#!/bin/sh
# The zunch tool beside GNU grep, sed and perl on the same inputs: the median
# wall time of each command over RUNS runs and the ratio zunch / peer.
#
#   bench/tool_vs_gnu.sh [ZUNCH] [RUNS]
#
# ZUNCH defaults to build/default/cli/zunch. The large input (about 200 MB,
# the sample texts of ../shared/bench-data repeated) is made once in /tmp
# and never committed; the second input is the system's C headers.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
zunch=${1:-$here/build/default/cli/zunch}
runs=${2:-5}
data=$here/../shared/bench-data
big=${ZUNCH_BENCH_FILE:-/tmp/zunch-bench-200mb.txt}
out=$(mktemp /tmp/zunch-bench-out.XXXXXX)
trap 'rm -f "$out"' EXIT

if [ ! -s "$big" ]; then
    : >"$big"
    while [ "$(wc -c <"$big")" -lt 200000000 ]; do cat "$data"/*.txt >>"$big"; done
fi

# Median wall seconds of a command (output into a file: GNU grep treats
# /dev/null as a sign that nothing is read).
median() {
    for i in $(seq "$runs"); do
        /usr/bin/time -f %e -o "$out.t" "$@" >"$out" 2>/dev/null || true
        cat "$out.t"
    done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
    rm -f "$out.t"
}

pair() {  # NAME, then the zunch command, "--", the peer command
    name=$1
    shift
    a=""
    while [ "$1" != "--" ]; do a="$a $(printf '%s' "$1" | sed "s/'/'\\\\''/g; s/^/'/; s/\$/'/")"; shift; done
    shift
    b=""
    for w in "$@"; do b="$b $(printf '%s' "$w" | sed "s/'/'\\\\''/g; s/^/'/; s/\$/'/")"; done
    ta=$(eval median "$a")
    tb=$(eval median "$b")
    printf '%-44s zunch %6.2f s   peer %6.2f s   ratio %5.2f\n' "$name" "$ta" "$tb" "$(echo "$ta $tb" | awk '{ print $1 / $2 }')"
}

export LC_ALL=C
for p in 'Holmes' '[A-Z][a-z]+ing' '\b\w+ly\b' '[0-9]+'; do
    pair "grep -c '$p' (200 MB)" "$zunch" grep -c "$p" "$big" -- grep -E -c "$p" "$big"
done
# One library search per line: the cost of a call on lines of varied length.
for p in 'Holmes' '\b\w+ly\b' '[0-9]+'; do
    pair "grep --line-by-line -c '$p' (200 MB)" "$zunch" grep --line-by-line -c "$p" "$big" -- grep -E -c "$p" "$big"
done
for p in 'include' '[A-Z][a-z]+_t' '\b\w+ly\b' '[0-9]+'; do
    pair "grep -rc '$p' /usr/include" "$zunch" grep -r -c "$p" /usr/include -- grep -E -r -c "$p" /usr/include
done
pair "replace -g Holmes vs sed (200 MB)" "$zunch" replace -g Holmes HOLMES "$big" -- sed 's/Holmes/HOLMES/g' "$big"
pair "replace -g '\\bthe\\b' vs perl (200 MB)" "$zunch" replace -g '\bthe\b' THE "$big" -- perl -pe 's/\bthe\b/THE/g' "$big"
