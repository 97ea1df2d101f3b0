#!/usr/bin/env bash
# Configures and builds Kavrano into build/ (or $KAVRANO_BUILD_DIR) with Ninja, on all cores.
# Target names given as arguments build only those (and what they need); none builds everything.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(realpath -m "${KAVRANO_BUILD_DIR:-$root/build}")

targets=()
if (($# > 0)); then
  targets=(--target "$@")
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
