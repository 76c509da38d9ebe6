#!/usr/bin/env bash
# Configures (once) and builds: `build.sh product` the programs `make run` starts (server, host),
# `build.sh tests` everything, test programs included.
#   BUILD_DIR (build), JOBS (processors), CMAKE_BUILD_TYPE (RelWithDebInfo, first configure only)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-product}
dir=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
tests=OFF
[ "$what" = tests ] && tests=ON

cache=$dir/CMakeCache.txt
if [ ! -f "$cache" ]; then
  args=(-DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" -DTIDEWELL_BUILD_TESTS=$tests)
  command -v ninja >/dev/null && args+=(-G Ninja)
  if command -v ccache >/dev/null; then
    # ccache caches compiles that use the precompiled headers only with this sloppiness
    args+=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache")
  fi
  cmake -S . -B "$dir" "${args[@]}"
elif [ "$tests" = ON ] && grep -q '^TIDEWELL_BUILD_TESTS:BOOL=OFF' "$cache"; then
  cmake -B "$dir" -DTIDEWELL_BUILD_TESTS=ON
fi
# A build folder configured with tests keeps them; `make run` just does not build them.

# Nothing to do is said by saying nothing (not even the check of the source globs): a second
# `make run` shows only the launcher's lines.
quiet() { { grep -v -x -e 'ninja: no work to do\.' -e '\[0/[0-9]*\] Re-checking globbed directories\.\.\.' || true; }; }
if [ "$what" = tests ]; then
  cmake --build "$dir" -j"$jobs" | quiet
else
  cmake --build "$dir" -j"$jobs" --target tidewell tidewell-server | quiet
fi
