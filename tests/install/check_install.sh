#!/bin/bash
# Installs a build tree into a temporary prefix and builds the consumer
# programs against it with CMake and with pkg-config, then runs them.
# Arguments: BUILD_DIR CONSUMER_DIR CMAKE CC CXX [SANITIZERS]
set -euo pipefail
build=$1 consumer=$2 cmake=$3 cc=$4 cxx=$5 sanitize=${6:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
flags=()
if [ -n "$sanitize" ]; then flags=("-fsanitize=$sanitize"); fi

step() { printf '== %s\n' "$*"; }

step "install into $prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"

for f in include/zunch.h include/zunch.hpp; do
    [ -f "$prefix/$f" ] || { echo "missing $f"; exit 1; }
done
lib=$(find "$prefix" -name 'libzunch.so*' | head -n1)
[ -n "$lib" ] || { echo "missing libzunch.so"; exit 1; }
libdir=$(dirname "$lib")
pcdir=$(dirname "$(find "$prefix" -name zunch.pc | head -n1)")
[ -f "$pcdir/zunch.pc" ] || { echo "missing zunch.pc"; exit 1; }
[ -f "$(find "$prefix" -name zunchConfig.cmake | head -n1)" ] || { echo "missing zunchConfig.cmake"; exit 1; }

step "installed tool"
"$prefix/bin/zunch" version

step "find_package(zunch CONFIG)"
"$cmake" -S "$consumer" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS="${flags[*]:-}" -DCMAKE_CXX_FLAGS="${flags[*]:-}" >"$work/cmake-configure.log"
"$cmake" --build "$work/with-cmake" >"$work/cmake-build.log"
"$work/with-cmake/consumer_c"
"$work/with-cmake/consumer_cxx"

step "pkg-config"
export PKG_CONFIG_PATH=$pcdir
pkg-config --exists zunch
[ "$(pkg-config --modversion zunch)" = "$(grep '^Version:' "$pcdir/zunch.pc" | cut -d' ' -f2)" ]
# The package file finds the tree it was installed in.
[ "$(pkg-config --variable=includedir zunch | xargs realpath)" = "$(realpath "$prefix/include")" ]
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Werror ${flags[@]+"${flags[@]}"} $(pkg-config --cflags zunch) "$consumer/consumer.c" \
    -o "$work/pc_c" $(pkg-config --libs zunch)
# shellcheck disable=SC2046
"$cxx" -std=c++17 -Wall -Werror ${flags[@]+"${flags[@]}"} $(pkg-config --cflags zunch) "$consumer/consumer.cpp" \
    -o "$work/pc_cxx" $(pkg-config --libs zunch)
LD_LIBRARY_PATH=$libdir "$work/pc_c"
LD_LIBRARY_PATH=$libdir "$work/pc_cxx"

step "installed package works"
