#!/bin/sh
# Runs each fuzz target for ZAPDIR_FUZZ_SECONDS seconds from the environment
# (0: its seeds alone), by default 3, or 60 where CI is true, starting from the
# seeds in corpus/<target>/. New inputs go to a scratch corpus, so the
# committed seeds change only by hand; a crashing input is kept beside the
# fuzzer as artifacts/<target>-crash-*. libFuzzer's own budget ends the run,
# and its -timeout ends an input that hangs.
#
# Usage: [ZAPDIR_FUZZ_SECONDS=N] run.sh [FUZZER...]   (default: every fuzz_* in build/fuzz)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${CI:-}" = true ]; then
    default_seconds=60
else
    default_seconds=3
fi
seconds=${ZAPDIR_FUZZ_SECONDS:-$default_seconds}
if [ $# -eq 0 ]; then
    set -- "$here"/../../build/fuzz/fuzz_*
fi
if [ "$seconds" -eq 0 ]; then
    budget=-runs=0
else
    budget=-max_total_time=$seconds
fi

status=0
for fuzzer in "$@"; do
    target=$(basename "$fuzzer")
    target=${target#fuzz_}
    artifacts=$(dirname "$fuzzer")/artifacts
    mkdir -p "$artifacts"
    scratch=$(mktemp -d)
    "$fuzzer" "$budget" -max_len=128 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$scratch" "$here/corpus/$target" || status=1
    rm -rf "$scratch"
done
exit $status
