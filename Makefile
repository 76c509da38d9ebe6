# Thin front door: set-up, build, run, test and bench. The work is in CMake, npm and scripts/.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
# UI environment baked in at build time: development | staging | production
TIDEWELL_ENV ?= development
export BUILD_DIR JOBS TIDEWELL_ENV

.PHONY: all deps deps-test ui build build-tests run test bench clean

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

run: build
	@scripts/run.sh

test: build-tests
	@scripts/test.sh

bench: build-tests
	@scripts/bench.sh

clean:
	rm -rf $(BUILD_DIR) ui/dist ui/node_modules/.tidewell-ui-build
