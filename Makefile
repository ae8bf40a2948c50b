# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
# `make install PREFIX=...` and `make package` build only the programs, then install or package them;
# make package then checks the package (scripts/check-package.sh).
# ARCH=arm64 cross-builds for 64-bit ARM boards in build-arm64 (cmake/arm64-linux-gnu.cmake, with
# Debian's multiarch packages); its package is checked under qemu-user.
ARCH ?=
ifeq ($(ARCH),arm64)
BUILD ?= build-arm64
CROSS = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/arm64-linux-gnu.cmake -DTELLWICK_BENCH=OFF
endif
BUILD ?= build
# PACKAGE_CHECK=--install: make package also installs the package with apt, runs it and removes it.
PACKAGE_CHECK ?=
DEMO_SECONDS ?=
PREFIX ?= /usr/local
# What an install holds; the demo needs the first three.
DEMO_PROGRAMS = tellwick tellwick-replay tellwick-sink
PROGRAMS = $(DEMO_PROGRAMS) tellwick-track
# What an install holds besides the programs: the compressed manual pages and changelog.
INSTALLED = $(PROGRAMS) package_docs

# The sanitizer run and the fuzzers build in directories of their own.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# Each library and test program compiles its files in batches of eight (CMake's unity build): Qt's
# headers are read once per batch, which makes a build from scratch three to four times faster on a
# small machine. UNITY=OFF builds file by file, as an editor's incremental builds prefer.
UNITY ?= ON

.PHONY: deps configure build run test bench install package clean asan fuzz

deps:
	./scripts/install-deps.sh $(ARCH)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_UNITY_BUILD=$(UNITY) $(CROSS)

build: configure
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j2 --timeout 300

run: configure
	cmake --build $(BUILD) --target $(DEMO_PROGRAMS)
	BUILD=$(BUILD) DEMO_SECONDS=$(DEMO_SECONDS) ./scripts/run-demo.sh

bench: build
	./scripts/run-benchmarks.sh $(BUILD)

install: configure
	cmake --build $(BUILD) --target $(INSTALLED)
	cmake --install $(BUILD) --prefix $(PREFIX)

package: configure
	cmake --build $(BUILD) --target $(INSTALLED)
	rm -f $(BUILD)/*.deb
	cd $(BUILD) && cpack
	./scripts/check-package.sh $(BUILD) $(PACKAGE_CHECK)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer (gcc); the first
# report ends the test that made it. Qt is not instrumented, so leak reports are off. Optimised a
# little and with line tables only, and without the benchmarks, so that it builds quickly. Tests
# labelled realtime (minutes of wall clock measured against timing targets) are left out.
asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_UNITY_BUILD=$(UNITY) -DCMAKE_BUILD_TYPE=Debug -DTELLWICK_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE) -O1 -g1" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j2 --timeout 300 -LE realtime

# Every fuzz target for FUZZ_SECONDS seconds (clang with libFuzzer; skipped without clang++).
fuzz: deps
	@if ! command -v clang++ >/dev/null; then echo "clang++ not found: fuzzing skipped"; exit 0; fi; \
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_UNITY_BUILD=$(UNITY) -DCMAKE_CXX_COMPILER=clang++ -DTELLWICK_FUZZ=ON && \
	cmake --build $(FUZZ_BUILD) && \
	./scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
