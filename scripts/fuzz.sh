#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 600)
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# them one after the other, each for the given seconds, over its corpus in
# fuzz/corpus/<target>/, at the lowest CPU priority. Stops with an error on the
# first crash, violated invariant, leak, timeout or sanitizer report; the input
# is saved in build-fuzz/artifacts/. Inputs the fuzzer finds on the way go to
# build-fuzz/corpus/<target>/, never into the repository's corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
build=build-fuzz

# libclang-rt-14-dev holds libclang_rt.fuzzer and the sanitizer runtimes.
./scripts/install-deps.sh clang-14 libclang-rt-14-dev

nice -n 19 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DZELTOR_FUZZ=ON
nice -n 19 cmake --build "$build" -j"$(nproc)"

# Longest input per target: a few frame lines or a short file is enough to
# reach every branch; longer ones only slow the search down.
declare -A max_len=([linesplitter]=4096 [command]=256 [gridfile]=4096 [listfile]=4096 [dbc]=4096)

export UBSAN_OPTIONS=print_stacktrace=1
mkdir -p "$build/artifacts"
for target in linesplitter command gridfile listfile dbc; do
  found="$build/corpus/$target"
  mkdir -p "$found"
  echo "== fuzz_$target: ${seconds} s"
  nice -n 19 "$build/bin/fuzz_$target" "$found" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-"
done
echo "All fuzz targets ran ${seconds} s each without a finding."
