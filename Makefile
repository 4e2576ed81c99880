# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test sanitize clean bench

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

# Builds Korvale and runs it on the bundled example.
run: build
	./examples/run-example.sh $(BUILD)/korvale

# Builds everything and runs every test (slow cases carry the label "slow"
# and are left out; `make test-slow` runs them). With MinGW-w64 and wine at
# hand, everything also means the Windows program, checked under wine.
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -LE slow

test-slow: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L slow

# The tests under AddressSanitizer and UBSan, in a build folder of their own.
sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DKVL_SANITIZE=ON -DKVL_BENCHMARKS=OFF -DKVL_WINDOWS_CHECK=OFF"

bench: build
	for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD) build-asan
