# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
# `make install PREFIX=...` and `make package` build only the programs, then install or package them.
BUILD ?= build
DEMO_SECONDS ?=
PREFIX ?= /usr/local
# What an install holds; the demo needs the first three.
DEMO_PROGRAMS = tellwick tellwick-replay tellwick-sink
PROGRAMS = $(DEMO_PROGRAMS) tellwick-track

.PHONY: deps configure build run test bench install package clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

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
	cmake --build $(BUILD) --target $(PROGRAMS)
	cmake --install $(BUILD) --prefix $(PREFIX)

package: configure
	cmake --build $(BUILD) --target $(PROGRAMS)
	cd $(BUILD) && cpack
	@ls $(BUILD)/*.deb

clean:
	rm -rf $(BUILD)
