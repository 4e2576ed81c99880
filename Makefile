# The set-up commands: `make run`, `make check` and `make test`.
BUILD ?= build
CHECK_BUILD ?= build-check
SANITIZE_BUILD ?= build-asan
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all configure build build-for-tests program run check test test-slow sanitize clean bench

all: build

# $(call configure,FOLDER,FLAGS): configures the build folder, at every
# make. A new folder gets Release, FLAGS and CMAKE_FLAGS. A folder made
# before gets CMAKE_FLAGS alone, so it keeps the settings of its cache; it
# looks again for the tools and libraries it did not find (installed since,
# by .ci/run say), and a configure that failed runs again and shows its
# error. With nothing changed this takes about a second.
define configure
	@if [ ! -f $(1)/CMakeCache.txt ]; then \
	  set -x; cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release $(2) $(CMAKE_FLAGS); \
	else \
	  set -x; cmake -S . -B $(1) $(CMAKE_FLAGS); \
	fi
endef

# $(call need,FOLDER,WHAT): stops with the reason when the folder was
# configured without WHAT (tests, benchmarks): the file why-no-WHAT.txt
# the configure leaves there says why and how to get it.
define need
	@if [ -f $(1)/why-no-$(2).txt ]; then \
	  cat $(1)/why-no-$(2).txt >&2; exit 1; \
	fi
endef

# The tests are run with --no-tests=error: a folder that has none fails.
CTEST = ctest --output-on-failure --no-tests=error -j$(JOBS)

# The build folder configured, and nothing built.
configure:
	$(call configure,$(BUILD))

# Everything: the program, the tests and the benchmarks (each when its
# library is there) and, with MinGW-w64 and wine at hand, the Windows tree.
build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The same, for the targets that run the tests: they stop before building
# when the folder has no tests.
build-for-tests: configure
	$(call need,$(BUILD),tests)
	cmake --build $(BUILD) -j$(JOBS)

# The korvale program alone, in the same folder: `make test` later builds
# the rest there and reuses what this built. It needs a C++ compiler, CMake
# and make, and nothing else.
program: configure
	cmake --build $(BUILD) -j$(JOBS) --target korvale

# Builds Korvale and runs it on the bundled example.
run: program
	./examples/run-example.sh $(BUILD)/korvale

# The quick road, for a change to the compiler: the Linux program and its
# tests in a folder of their own, without the Windows program, the
# benchmarks and the slow cases.
check:
	$(call configure,$(CHECK_BUILD),-DKVL_WINDOWS_CHECK=OFF -DKVL_BENCHMARKS=OFF)
	$(call need,$(CHECK_BUILD),tests)
	cmake --build $(CHECK_BUILD) -j$(JOBS)
	cd $(CHECK_BUILD) && $(CTEST) -LE slow

# The whole suite, as CI runs it: builds everything and runs every test but
# the slow cases (they carry the label "slow"; `make test-slow` runs them).
# With MinGW-w64 and wine at hand, everything also means the Windows
# program, checked under wine.
test: build-for-tests
	cd $(BUILD) && $(CTEST) -LE slow

test-slow: build-for-tests
	cd $(BUILD) && $(CTEST) -L slow

# The tests under AddressSanitizer and UBSan, in a build folder of their own.
sanitize:
	$(call configure,$(SANITIZE_BUILD),-DKVL_SANITIZE=ON -DKVL_BENCHMARKS=OFF -DKVL_WINDOWS_CHECK=OFF)
	$(call need,$(SANITIZE_BUILD),tests)
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && $(CTEST) -LE slow

# Every benchmark program runs, also after one fails; the target fails when
# any of them did, and names them.
bench: configure
	$(call need,$(BUILD),benchmarks)
	cmake --build $(BUILD) -j$(JOBS)
	@failed=""; \
	for b in $(BUILD)/bench/*_bench; do \
	  echo "== $$b"; $$b || failed="$$failed $${b##*/}"; \
	done; \
	if [ -n "$$failed" ]; then echo "benchmark programs that failed:$$failed" >&2; exit 1; fi

clean:
	rm -rf $(BUILD) $(CHECK_BUILD) $(SANITIZE_BUILD)
