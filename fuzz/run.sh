#!/usr/bin/env bash
# Builds the ranking reader's fuzz target with clang and runs it for a bounded time (default 60 s; pass
# another number of seconds as the first argument). New inputs it finds go to build-fuzz/corpus; a crash
# leaves its input in build-fuzz/ and a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages clang libclang-rt-14-dev cmake make
seconds="${1:-60}"
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$(nproc)"
mkdir -p build-fuzz/corpus
cp fuzz/corpus/* assets/ranking.txt build-fuzz/corpus/
cd build-fuzz
./ranking_fuzz -max_total_time="$seconds" -dict=../fuzz/ranking.dict -artifact_prefix=./ corpus
