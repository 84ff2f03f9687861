# Thin wrapper around CMake: `make demo` and `make test` are the two entry points.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build demo test clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Compiles a copy of examples/demo under build/, so the source tree stays clean.
demo: build
	rm -rf $(BUILD)/demo
	cp -r examples/demo $(BUILD)/demo
	cd $(BUILD)/demo && ../vxc </dev/null

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Times a large generated project against objcopy and cat, in Release
# (build-bench/); see bench/run.sh. Not part of `make test`.
.PHONY: bench
bench:
	bash bench/run.sh
