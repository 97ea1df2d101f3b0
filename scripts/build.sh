#!/usr/bin/env bash
# Configures and builds Kavrano into build/ (or $KAVRANO_BUILD_DIR) with Ninja, on all cores.
# Target names given as arguments build only those (and what they need); none builds everything.
# KAVRANO_CMAKE_OPTIONS adds options to the configuration (e.g. -DKAVRANO_SANITIZE=ON).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(realpath -m "${KAVRANO_BUILD_DIR:-$root/build}")

targets=()
if (($# > 0)); then
  targets=(--target "$@")
fi
read -r -a options <<<"${KAVRANO_CMAKE_OPTIONS:-}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
