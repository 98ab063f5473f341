#!/usr/bin/env bash
# Builds quillmark-cli and batch_bench (preset "release") and prints the batch figures: once on
# the disk under the build folder, where every save waits for its flush to the disk, and once
# in /dev/shm (memory), where the flush costs nothing, when that exists.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD_DIR:-build/release}"
if [ -z "${BUILD_DIR:-}" ]; then
  scripts/install-deps
  cmake --preset release >&2
fi
cmake --build "$build" -j "$(nproc)" --target batch_bench quillmark-cli >&2
cli="$build/cli/quillmark-cli"
echo "== on the disk ($build)"
"$build/bench/batch/batch_bench" "$cli" "$build/batch-bench-site"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  echo "== in memory (/dev/shm)"
  "$build/bench/batch/batch_bench" "$cli" "/dev/shm/quillmark-batch-bench-$$"
fi
