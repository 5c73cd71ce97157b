#!/bin/bash
# Inspects the built library: exactly the 46 exports (with their ordinals on
# Windows), no allocator or C++ runtime among its imports, and no instruction
# newer than SSSE3 in its code.
#   check_binary.sh LIBRARY EXPORTS_FILE OBJDUMP NM READELF SANITIZED
set -u
lib=$1 expected=$2 objdump=$3 nm=$4 readelf=$5 sanitized=$6
fail=0
say() { echo "check_binary: $*"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

case "$lib" in
*.dll)
    "$objdump" -p "$lib" > "$tmp/headers" || exit 1
    # "[Ordinal/Name Pointer] Table" lists "[  i] name" with i the ordinal minus the base.
    base=$(awk '/^Ordinal Base/{print $3}' "$tmp/headers")
    awk -v base="${base:-1}" '/\[Ordinal\/Name Pointer\] Table/{on=1; next}
        on && /^[ \t]*\[/{gsub(/[\[\]]/, " "); print $1 + base, $2; next} on{on=0}' \
        "$tmp/headers" > "$tmp/got"
    awk '{print NR, $0}' "$expected" > "$tmp/want"
    if ! diff "$tmp/want" "$tmp/got" > "$tmp/diff"; then
        say "DLL exports or ordinals differ (want < > got):"; cat "$tmp/diff"; fail=1
    fi
    grep -E 'DLL Name:' "$tmp/headers" | sed 's/^/check_binary: imports from /'
    if grep -iE '^\s+[0-9a-f]+\s+[0-9]+\s+(malloc|calloc|realloc|free|_Znwm|_Znam|_Zdl)' "$tmp/headers"; then
        say "the DLL imports an allocator"; fail=1
    fi
    ;;
*)
    "$nm" -D --defined-only "$lib" | awk '{print $3}' | grep -v '^$' | LC_ALL=C sort > "$tmp/got"
    LC_ALL=C sort "$expected" > "$tmp/want"
    if ! diff "$tmp/want" "$tmp/got" > "$tmp/diff"; then
        say "exported names differ (want < > got):"; cat "$tmp/diff"; fail=1
    fi
    if [ "$sanitized" = 0 ]; then
        "$nm" -D --undefined-only "$lib" | awk '{print $2}' > "$tmp/undef"
        if grep -E '^(malloc|calloc|realloc|free|posix_memalign|aligned_alloc|_Zn[wa]|_Zd[la])' "$tmp/undef"; then
            say "the library refers to an allocator"; fail=1
        fi
        if [ -n "$readelf" ]; then
            needed=$("$readelf" -d "$lib" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | tr '\n' ' ')
            for n in $needed; do
                case "$n" in libc.so.*) ;; *) say "needs $n at run time (only libc allowed)"; fail=1;; esac
            done
        fi
    fi
    ;;
esac

# Instructions beyond SSSE3: SSE4.1/4.2, AVX (VEX/EVEX forms start with v),
# POPCNT/LZCNT/TZCNT, BMI1/2, MOVBE, ADX.
newer='^(pblendw|pblendvb|blendps|blendpd|blendvps|blendvpd|dpps|dppd|extractps|insertps|movntdqa|mpsadbw|packusdw|pcmpeqq|pextrb|pextrd|pextrq|phminposuw|pinsrb|pinsrd|pinsrq|pmaxsb|pmaxsd|pmaxud|pmaxuw|pminsb|pminsd|pminud|pminuw|pmovsx..|pmovzx..|pmuldq|pmulld|ptest|roundps|roundpd|roundss|roundsd|pcmpestri|pcmpestrm|pcmpistri|pcmpistrm|pcmpgtq|crc32[bwlq]?|popcnt|lzcnt|tzcnt|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|movbe|adcx|adox|v[a-z0-9]+)$'
"$objdump" -d --no-show-raw-insn "$lib" | awk -F'\t' 'NF >= 2 {split($2, w, " "); print w[1]}' \
    | sort | uniq -c | awk '{print $2}' > "$tmp/mnemonics"
if grep -E "$newer" "$tmp/mnemonics" | grep -vE '^(verr|verw)$' > "$tmp/newer"; [ -s "$tmp/newer" ]; then
    say "instructions newer than SSSE3 found:"; tr '\n' ' ' < "$tmp/newer"; echo; fail=1
fi

[ $fail = 0 ] && say "ok: $(wc -l < "$tmp/got") exports, no allocator, SSSE3 at most"
exit $fail
