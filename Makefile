# Thin front door: set-up, build, run, test and bench. The work is in CMake, npm and scripts/.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
# UI environment baked in at build time: development | staging | production
TIDEWELL_ENV ?= development
export BUILD_DIR JOBS TIDEWELL_ENV

.PHONY: all deps deps-test ui build build-tests run test bench lint format tidy clean package

all: build

# what building and running need
deps:
	@scripts/deps.sh run

# plus what the tests and benchmarks need
deps-test: deps
	@scripts/deps.sh test

# rebuilt only when a UI source, the lock file or the build settings changed
ui: deps
	@scripts/ui-build.sh

# the programs `make run` starts: tidewell-server and tidewell (with the UI inside)
build: ui
	@scripts/build.sh product

# the programs and every test program
build-tests: deps-test ui
	@scripts/build.sh tests

# A refusal of the launcher (status 1) is one line that says why; make is then stopped without
# adding its own "*** Error 1" line under it (scripts/quiet-make-exit.sh).
run: build
	@scripts/run.sh || { s=$$?; [ $$s -eq 1 ] || exit $$s; scripts/quiet-make-exit.sh $$PPID; }

test: build-tests lint
	@scripts/test.sh

# layer rules of the server, C++ format (once the tree is formatted), the UI's lint
lint:
	@scripts/lint.sh

# applies .clang-format to the C++ tree
format:
	@scripts/format.sh

# clang-tidy over the server's sources (needs a configured build folder)
tidy:
	@git ls-files -- 'server/src/*.cpp' | xargs clang-tidy -p $(BUILD_DIR) --quiet

bench: build-tests
	@scripts/bench.sh

# the two Debian packages, tidewell and tidewell-server, into $(BUILD_DIR)/packages
package: build
	@packaging/build-debs.sh

clean:
	rm -rf $(BUILD_DIR) ui/dist ui/node_modules/.tidewell-ui-build
