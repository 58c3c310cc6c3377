#!/bin/sh
# Runs each fuzz target for SECONDS seconds (0: its seeds alone), starting
# from the seeds in corpus/<target>/. New inputs go to a scratch corpus, so
# the committed seeds change only by hand; a crashing input is kept beside
# the fuzzer as artifacts/<target>-crash-*.
#
# Usage: run.sh SECONDS [FUZZER...]   (default: every fuzz_* in build/fuzz)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:?usage: run.sh SECONDS [FUZZER...]}
shift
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
