# The set-up commands: `make run`, `make check` and `make test`.
BUILD ?= build
CHECK_BUILD ?= build-check
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build program run check test test-slow sanitize clean bench

all: build

# $(call configure,FOLDER,FLAGS): makes the build folder (Release, with the
# flags and CMAKE_FLAGS) when it has no cache yet. A folder made before keeps
# the settings of its cache, so CMAKE_FLAGS, when given, is passed on to it
# too; a flag left out later stays as it was set.
define configure
	@if [ ! -f $(1)/CMakeCache.txt ]; then \
	  set -x; cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release $(2) $(CMAKE_FLAGS); \
	elif [ -n "$(strip $(CMAKE_FLAGS))" ]; then \
	  set -x; cmake -S . -B $(1) $(CMAKE_FLAGS); \
	fi
endef

# Everything: the program, the tests, the benchmarks and, with MinGW-w64 at
# hand, the Windows tree.
build:
	$(call configure,$(BUILD))
	cmake --build $(BUILD) -j$(JOBS)

# The korvale program alone, in the same folder: `make test` later builds
# the rest there and reuses what this built.
program:
	$(call configure,$(BUILD))
	cmake --build $(BUILD) -j$(JOBS) --target korvale

# Builds Korvale and runs it on the bundled example.
run: program
	./examples/run-example.sh $(BUILD)/korvale

# The quick road, for a change to the compiler: the Linux program and its
# tests in a folder of their own, without the Windows program, the
# benchmarks and the slow cases.
check:
	$(call configure,$(CHECK_BUILD),-DKVL_WINDOWS_CHECK=OFF -DKVL_BENCHMARKS=OFF)
	cmake --build $(CHECK_BUILD) -j$(JOBS)
	cd $(CHECK_BUILD) && ctest --output-on-failure -j$(JOBS) -LE slow

# The whole suite, as CI runs it: builds everything and runs every test but
# the slow cases (they carry the label "slow"; `make test-slow` runs them).
# With MinGW-w64 and wine at hand, everything also means the Windows
# program, checked under wine.
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -LE slow

test-slow: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L slow

# The tests under AddressSanitizer and UBSan, in a build folder of their own.
sanitize:
	$(call configure,build-asan,-DKVL_SANITIZE=ON -DKVL_BENCHMARKS=OFF -DKVL_WINDOWS_CHECK=OFF)
	cmake --build build-asan -j$(JOBS)
	cd build-asan && ctest --output-on-failure -j$(JOBS) -LE slow

# Every benchmark program runs, also after one fails; the target fails when
# any of them did, and names them.
bench: build
	@failed=""; \
	for b in $(BUILD)/bench/*_bench; do \
	  echo "== $$b"; $$b || failed="$$failed $${b##*/}"; \
	done; \
	if [ -n "$$failed" ]; then echo "benchmark programs that failed:$$failed" >&2; exit 1; fi

clean:
	rm -rf $(BUILD) $(CHECK_BUILD) build-asan
