# The README's two commands: `make run` to play, `make test` to test.
# Each installs what is missing, then configures and builds incrementally.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
ARGS ?=
# Our builds stop on any warning; a plain cmake build (a player's, another
# compiler) only reports them.
WERROR = -DVK_WERROR=ON

.PHONY: all deps build run test test-fast test-asan test-release bench clean

all: build

deps:
	@sh scripts/install-deps.sh

# Configured again when this file changes, so a flag added here reaches an
# existing build folder.
$(BUILD)/CMakeCache.txt: Makefile
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) >/dev/null
	@touch $@

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vornakeltrix $(ARGS)

# The whole suite; the engine, fighter and match tests again under address
# and undefined-behaviour sanitizers; and the whole suite once more in the
# Release configuration, whose -O3 finds warnings and link faults the
# others do not.
test: build test-asan test-release
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

ASAN_TESTS = engine fighter match
$(ASAN_BUILD)/CMakeCache.txt: Makefile
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_BUILD_BENCH=OFF \
	  -DVK_BUILD_FRONTEND=OFF "-DVK_TEST_DIRS=$(subst $() ,;,$(ASAN_TESTS))" $(WERROR) >/dev/null
	@touch $@

# The tests take the leak suppressions for system libraries
# (tests/lsan.supp) from their ctest environment.
test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(addsuffix _tests,$(ASAN_TESTS))
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) --timeout 600

$(RELEASE_BUILD)/CMakeCache.txt: Makefile
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DVK_BUILD_BENCH=OFF $(WERROR) >/dev/null
	@touch $@

test-release: deps $(RELEASE_BUILD)/CMakeCache.txt
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@cd $(RELEASE_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bench/bench_*; do case "$$b" in *bench_render) ;; *) [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2;; esac; done
	@scripts/bench-render.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD)
