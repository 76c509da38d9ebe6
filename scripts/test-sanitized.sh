#!/usr/bin/env bash
# tidewell-server built with AddressSanitizer and UndefinedBehaviorSanitizer in a build directory
# of its own: the unit, wire and integration suites on SQLite, then the wire fuzzer
# (FUZZ_SECONDS, 60 by default). Any sanitizer report makes the server exit non-zero, which the
# suites and the fuzzer count as a failure. Leak checking at exit is off: growth that matters is
# what the fuzzer watches (descriptors and memory back to their start while the server runs).
set -euo pipefail
cd "$(dirname "$0")/.."
B="${ASAN_BUILD_DIR:-build-asan}"
JOBS="${JOBS:-$(nproc)}"

# Ninja and ccache as in the main build (scripts/build.sh): a rebuild compiles only what changed,
# and a clean tree gets the objects of an earlier one from the cache.
args=(-DTIDEWELL_BUILD_HOST=OFF -DTIDEWELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1")
if command -v ninja >/dev/null; then
  args+=(-G Ninja)
  # A folder configured with another generator cannot switch: it is made again.
  if [ -f "$B/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$B/CMakeCache.txt"; then
    rm -rf "$B"
  fi
fi
if command -v ccache >/dev/null; then
  args+=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache")
fi
cmake -S . -B "$B" "${args[@]}" >/dev/null
cmake --build "$B" -j"$JOBS" --target tidewell-server tidewell_server_unit tidewell_server_it tidewell_wire_fuzz |
  { grep -v -x -e 'ninja: no work to do\.' -e '\[0/[0-9]*\] Re-checking globbed directories\.\.\.' || true; }

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:quarantine_size_mb=32:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TIDEWELL_FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
ctest --test-dir "$B" --output-on-failure -R '^server\.(unit|integration\.sqlite|fuzz)$'
