#!/usr/bin/env bash
# `make format`: applies .clang-format to every C++ file the repository tracks.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -- 'server/*.cpp' 'server/*.h' 'host/*.cpp' 'host/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' \
  | xargs clang-format -i
