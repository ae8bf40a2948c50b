# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
DEMO_SECONDS ?=

.PHONY: deps build run test bench clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j2 --timeout 300

run: build
	BUILD=$(BUILD) DEMO_SECONDS=$(DEMO_SECONDS) ./scripts/run-demo.sh

bench: build
	./scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD)
