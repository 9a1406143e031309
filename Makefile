# The two commands of the project: `make test` and `make run`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build bench test run clean

deps:
	bash scripts/install-deps.sh

# Configure every time: cheap, and it picks up subsystem folders that are new.
configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja > /dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The benchmark programs (build/bin/bench-*, build/bench/); not part of build.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# A test that runs several programs side by side runs no more at once than
# the tests ctest runs at once (VX_TEST_JOBS).
test: build
	cd $(BUILD_DIR) && VX_TEST_JOBS=$(JOBS) ctest --output-on-failure -j $(JOBS)

# Starts the program on the sample list, which the first run creates in the
# user's data folder from the list template with a few generated subscribers.
run: build
	@list="$$($(BUILD_DIR)/bin/vxSampleList)" && $(BUILD_DIR)/bin/Roriravidev "$$list"

clean:
	rm -rf $(BUILD_DIR)
