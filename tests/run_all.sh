#!/bin/sh
# Installs the Debian packages that the tests need and that are missing, then
# runs every test (the test workflow). Installing needs root; on a machine that
# already has them all, anyone may run it.
#
# Usage: tests/run_all.sh
set -eu
cd "$(dirname "$0")/.."

# What each group of tests runs: the DOS emulator and its disk tools; clang
# and libFuzzer for the fuzz targets; MinGW-w64 and Wine for the Windows
# programs; the arm64 cross-compiler, qemu-user and GoogleTest's sources for
# the arm64 programs and their tests; strace and util-linux for the host's
# own cases; git (the FreeDOS package's sources, the clone that the packaging
# test builds again), lintian, the manual-page checkers and groff for the
# packaging test; pytest, which runs every Python suite, and Hypothesis
# for the property test.
NEEDED="dosbox mtools dosfstools
clang-14 libclang-rt-14-dev
g++-mingw-w64-x86-64 wine wine64
g++-aarch64-linux-gnu qemu-user googletest
strace util-linux
git file lintian mandoc groff-base
python3-pytest python3-hypothesis"

missing=
for package in $NEEDED; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
    [ "$status" = "ii " ] || missing="$missing $package"
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "The tests need these Debian packages:$missing" >&2
        echo "Run this script as root to install them, or: apt-get install$missing" >&2
        exit 1
    fi
    # With what they recommend, as the packages were installed where the
    # tests were proven.
    export DEBIAN_FRONTEND=noninteractive
    apt-get update </dev/null
    # shellcheck disable=SC2086
    apt-get install -y $missing </dev/null
fi

exec cmake --workflow --preset test
