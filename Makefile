# velmora_9: build, run and test.
#   make run    install what is missing, build the program, run the dialogue on a copy of data/
#   make test   the same set-up, then the whole test suite through ctest
SHELL := /bin/bash
# No "Entering directory" line from this make or from the makes cmake runs
# under it (they inherit the flag); their commands' errors still show.
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc)
# python3-numpy and gnuplot-nox: the tests that run README's recipes for
# reading the files and draw its gnuplot lines.
PACKAGES := g++ cmake make libgsl-dev libgtest-dev libgmock-dev python3-numpy gnuplot-nox
RUNDIR ?= run

.PHONY: deps bench-deps configure program build run test test-sanitize bench baseline expected clean

# Installs the Debian packages of the list $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update -qq && apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The program alone ($(BUILD)/velmora_9), without the test programs.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target velmora_9

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program writes its numbered output files into $(RUNDIR); it reads and
# extends the data files of a copy there, never data/ itself.  Only missing
# files are copied, so the collective-state entries typed in earlier runs stay.
run: program
	mkdir -p $(RUNDIR)/data
	@for f in data/*; do \
	  [ -e "$(RUNDIR)/data/$${f#data/}" ] || cp -r "$$f" "$(RUNDIR)/data/"; \
	done
	cd $(RUNDIR) && VELMORA_DIR="$$(pwd)/data" ../$(BUILD)/velmora_9

# The benchmarks are compiled too (not run), so that a change of an
# interface they use shows here and not first in `make bench`.
test: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Rewrites the stored expected files of the reference jobs
# (tests/e2e/expected/) from a run of each, and prints what changed.  Only
# for a change that means to move printed results; its commit says what
# moved and why.
expected: build
	cd $(BUILD) && VELMORA_REWRITE_EXPECTED=1 ctest -R '^(copy_testdata|Jobs/Expected\.)' -j $(JOBS) -V \
	  | sed -nE 's/^[0-9]+: (rewritten|new|removed) /\1 /p' | sort -k2 | grep . || echo "no stored file changed"

test-sanitize: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# Every benchmark runs; the missed goals are listed at the end, and then the
# target fails.  The goals are decided by instruction counts (valgrind's
# callgrind, installed here; bench_goals takes the hardware counter where
# the machine gives it), the same on a loaded machine as on an idle one;
# what they do not see is counted otherwise or timed.  Some goals are set
# against the program of the commit bench_goals's table was made from
# (BASELINE_COMMIT, built once in $(BUILD)/baseline-COMMIT from this
# repository's history).
BASELINE_COMMIT ?= fbeb5a4
BASELINE_DIR := $(BUILD)/baseline-$(BASELINE_COMMIT)
BENCH_PACKAGES := valgrind

bench-deps: deps
	$(call install_missing,$(BENCH_PACKAGES))

bench: bench-deps build baseline
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@set -o pipefail; missed=""; \
	for b in $(BUILD)/bench_*; do \
	  echo "== $$b"; \
	  VELMORA_BASELINE="$(abspath $(BASELINE_DIR))" $$b | tee $(BUILD)/.bench-output || \
	    missed="$$missed$$(basename $$b):\n$$(grep -E 'MISSED|NOT met|failed' $(BUILD)/.bench-output | sed 's/^/    /')\n"; \
	done; \
	if [ -n "$$missed" ]; then printf '\nMissed goals:\n%b' "$$missed"; exit 1; fi

baseline: $(BASELINE_DIR)/build/velmora_9

$(BASELINE_DIR)/build/velmora_9:
	rm -rf $(BASELINE_DIR) && mkdir -p $(BASELINE_DIR)/src
	git archive $(BASELINE_COMMIT) | tar -x -C $(BASELINE_DIR)/src
	cmake -S $(BASELINE_DIR)/src -B $(BASELINE_DIR)/build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BASELINE_DIR)/build -j $(JOBS) --target velmora_9

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(RUNDIR)
