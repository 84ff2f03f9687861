# Thin wrapper around CMake: `make demo` and `make test` are the two entry
# points; `make asan` and `make fuzz` run the sanitizer build and the fuzzers.
#   WERROR=ON     warnings are errors (CI)
#   FUZZ_TIME=N   seconds each fuzz target runs (make fuzz)
#   SOAK_SEEDS=N  generated projects the property test compiles (make soak)
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TYPE       ?= Release
WERROR     ?= OFF
FUZZ_TIME  ?= 60
SOAK_SEEDS ?= 3000
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

MAKEFLAGS += --no-print-directory

CONFIGURE = cmake -S . -DVXC_WERROR=$(WERROR) >/dev/null

.PHONY: all build demo test asan fuzz soak install clean

all: build

build:
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE)
	cmake --build $(BUILD) -j $(JOBS)

# Builds the six programs (installing what they need when the machine
# lacks it), compiles a copy of examples/demo under build/, checks it with
# vxc-lint and draws its screens with vxc-preview (build/demo/preview/), so
# the source tree stays clean, and prints the command that runs the demo in
# vxc-sim with simulated controllers.
demo:
	scripts/install-test-deps.sh --demo
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE)
	cmake --build $(BUILD) -j $(JOBS) --target vxc vxc-lint vxc-dump vxc-lsp vxc-preview vxc-sim
	rm -rf $(BUILD)/demo
	cp -r examples/demo $(BUILD)/demo
	cd $(BUILD)/demo && ../vxc </dev/null
	cd $(BUILD)/demo && ../vxc-lint .
	cd $(BUILD)/demo && ../vxc-preview
	@echo "The programs: $(BUILD)/vxc, $(BUILD)/vxc-lint, $(BUILD)/vxc-dump, $(BUILD)/vxc-lsp, $(BUILD)/vxc-preview, $(BUILD)/vxc-sim"
	@echo "The demo's screens: $(BUILD)/demo/preview/index.html"
	@echo "The demo live, with simulated controllers (then open http://127.0.0.1:8080/; Ctrl-C ends it):"
	@echo "  $(BUILD)/vxc-sim --simulate $(BUILD)/demo"

# Installs what the tests need when the machine lacks it, then builds and
# runs every test.
test:
	scripts/install-test-deps.sh
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) </dev/null

# The whole test suite built with the address and undefined-behaviour
# sanitizers (unoptimised: quick to build, exact in its reports); the first
# finding ends the run. One test process: the sanitizers start once.
asan:
	scripts/install-test-deps.sh
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DVXC_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ./vxc_tests --gtest_brief=1 </dev/null

# Every fuzz target for FUZZ_TIME seconds (clang with libFuzzer).
fuzz:
	scripts/install-test-deps.sh --fuzz
	$(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DVXC_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME)

# The property test of vxc-dump over SOAK_SEEDS generated projects rather
# than the few hundred of `make test`: each is compiled by vxc and read back.
soak:
	scripts/install-test-deps.sh
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS) --target vxc vxc-dump vxc_tests
	cd $(BUILD) && VXC_SOAK_SEEDS=$(SOAK_SEEDS) ctest -R GeneratedProjects --output-on-failure --timeout 7200 \
	  -j $(JOBS) </dev/null

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(DIST_BUILD) dist

# Times a large generated project against objcopy and cat, in Release
# (build-bench/), and vxc-sim under a page's load; see bench/run.sh. Not
# part of `make test`.
.PHONY: bench
bench:
	bash bench/run.sh

# The Visual Studio Code extension (editors/vscode): its two npm packages as
# package-lock.json pins them, then vxc-panel.vsix. Needs Node.js and npm.
.PHONY: vscode
vscode:
	cd editors/vscode && npm ci --no-audit --no-fund && npm run package

# Windows: vxc.exe, vxc-lint.exe and vxc-dump.exe cross-built
# with MinGW-w64 in build-windows/ (static: no DLL beyond Windows' own), and
# their test under Wine against the Linux build (tests/windows/run.py). See
# docs/windows.md.
WIN_BUILD ?= build-windows
WIN_TOOLS  = vxc vxc-lint vxc-dump
.PHONY: windows test-windows
windows:
	scripts/install-test-deps.sh --windows
	$(CONFIGURE) -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF
	cmake --build $(WIN_BUILD) -j $(JOBS) --target $(WIN_TOOLS)

test-windows: windows
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS) --target vxc vxc-lint vxc-dump vxc_genproject
	python3 tests/windows/run.py --linux $(BUILD) --windows $(WIN_BUILD) --jobs $(JOBS) </dev/null

# Release packages in dist/: vxc-<version>-win64.zip (the Windows programs,
# the docs, the demo and CZYTAJ.txt) and vxc_<version>_amd64.deb (CPack: the
# Linux programs, docs and man pages). See docs/install.md.
DIST_BUILD ?= build-dist
.PHONY: dist
dist: windows
	$(CONFIGURE) -B $(DIST_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(DIST_BUILD) -j $(JOBS)
	cd $(DIST_BUILD) && cpack -G DEB -B $(CURDIR)/dist >/dev/null
	rm -rf $(CURDIR)/dist/_CPack_Packages
	scripts/windows-zip.sh $(WIN_BUILD) dist
