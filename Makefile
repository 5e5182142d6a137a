# Thin wrapper around CMake; see README.md.
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The sanitizer build: clang when there is one, else g++.
SANITIZE_BUILD ?= build-asan
SANITIZE_CXX ?= $(shell command -v clang++ >/dev/null 2>&1 && echo clang++ || echo g++)
SANITIZER_LOGS = $(abspath $(SANITIZE_BUILD))/sanitizer-logs
# Every process of the test run, the program in tmux included, writes its
# sanitizer report into SANITIZER_LOGS; any file there fails the run.
SANITIZER_ENV = ASAN_OPTIONS=log_path=$(SANITIZER_LOGS)/asan:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	UBSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/ubsan:print_stacktrace=1:halt_on_error=1

# The fuzz targets: fuzz/<name>_fuzz.cpp with its seeds in fuzz/corpus/<name>/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_JOBS ?= $(JOBS)
FUZZ_TARGETS := $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))

.PHONY: all build run test bench clean sanitize fuzz fuzz-build fuzz-run install package

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" $(CMAKE_ARGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/demo && ../inkpost

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/inkpost_bench

clean:
	rm -rf $(BUILD)

# `make install PREFIX=/usr/local`; the Debian package lands in $(BUILD)/.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

# The whole test suite, end-to-end tests included, built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
# With clang the same build is instrumented for libFuzzer and its fuzz
# targets are libFuzzer binaries (their corpus replayed as tests), so
# `make fuzz-run FUZZ_BUILD=$(SANITIZE_BUILD)` fuzzes without a second build.
SANITIZE_FUZZ_ARGS = $(if $(findstring clang,$(SANITIZE_CXX)),-DINKPOST_FUZZ_ENGINE=libfuzzer \
	-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link)
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -G "$(GENERATOR)" -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) \
	  -DINKPOST_SANITIZE=ON -DINKPOST_BENCH=OFF $(SANITIZE_FUZZ_ARGS) $(CMAKE_ARGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	status=0; $(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) || status=$$?; \
	if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then \
	  for f in $(SANITIZER_LOGS)/*; do echo "==== $$f"; cat "$$f"; done; \
	  echo "make sanitize: sanitizer reports above (in $(SANITIZER_LOGS))"; exit 1; \
	fi; exit $$status

# libFuzzer (clang) over each target for FUZZ_SECONDS, FUZZ_JOBS at a time.
# New inputs go to $(FUZZ_BUILD)/work/<name>, failing ones to
# $(FUZZ_BUILD)/artifacts/<name>; the committed corpus is only read.
fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -G "$(GENERATOR)" -DCMAKE_CXX_COMPILER=clang++ -DINKPOST_SANITIZE=ON \
	  -DINKPOST_FUZZ_ENGINE=libfuzzer -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
	  -DINKPOST_TESTS=OFF -DINKPOST_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS:%=%_fuzz)

fuzz: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run

# Runs the targets already built in FUZZ_BUILD.
fuzz-run:
	@$(MAKE) --no-print-directory -k -j $(FUZZ_JOBS) $(FUZZ_TARGETS:%=fuzz-run-%)

fuzz-run-%:
	@mkdir -p $(FUZZ_BUILD)/work/$* $(FUZZ_BUILD)/artifacts/$*
	@echo "fuzzing $* for $(FUZZ_SECONDS) s"
	@$(FUZZ_BUILD)/fuzz/$*_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	  $(if $(wildcard fuzz/$*.dict),-dict=fuzz/$*.dict) -artifact_prefix=$(FUZZ_BUILD)/artifacts/$*/ \
	  $(FUZZ_BUILD)/work/$* fuzz/corpus/$* >$(FUZZ_BUILD)/$*.log 2>&1 \
	  || { tail -n 80 $(FUZZ_BUILD)/$*.log; echo "fuzz target $* failed; the input is in $(FUZZ_BUILD)/artifacts/$*/ (fuzz/README.md)"; exit 1; }
	@echo "$*: $$(grep -E '^#[0-9]+[[:space:]]+DONE' $(FUZZ_BUILD)/$*.log | tail -n 1)"

# `make refresh-data`: data/members.csv, data/committees.csv and
# data/edition.csv from the congress-legislators snapshot in
# data/congress-legislators/ (which changes nothing), or from a newer
# checkout with LEGISLATORS=DIR (AS_OF=YYYY-MM-DD when its date cannot be
# told from it; data/README.md). Run as root, the script installs
# python3-yaml itself when it is missing.
LEGISLATORS ?= data/congress-legislators
.PHONY: refresh-data
refresh-data:
	python3 tools/refresh_data.py --install-deps $(if $(AS_OF),--as-of "$(AS_OF)") "$(LEGISLATORS)"
