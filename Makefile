# The two commands of the project: `make test` and (once the program starts) `make run`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test clean

deps:
	bash scripts/install-deps.sh

# Configure every time: cheap, and it picks up subsystem folders that are new.
configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja > /dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
