# Thin front door: set-up, build, run, test and bench. The work is in CMake, npm and scripts/.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
# UI environment baked in at build time: development | staging | production
TIDEWELL_ENV ?= development

.PHONY: all deps ui build run test bench clean

all: build

deps:
	@scripts/deps.sh

ui: deps
	cd ui && VITE_TIDEWELL_ENV=$(TIDEWELL_ENV) npm run build

build: ui
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@scripts/run.sh

test: build
	@scripts/test.sh

bench: build
	@scripts/bench.sh

clean:
	rm -rf $(BUILD_DIR) ui/dist
