# velmora_9: build, run and test.
#   make run    install what is missing, build the program, run the dialogue on a copy of data/
#   make test   the same set-up, then the whole test suite through ctest
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
# python3-numpy: the test that runs README's recipes for reading the files.
PACKAGES := g++ cmake make libgsl-dev libgtest-dev libgmock-dev python3-numpy
RUNDIR ?= run

.PHONY: deps configure program build run test test-sanitize bench expected clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update -qq && apt-get install -y -qq $$missing; \
	fi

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

test: build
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

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(RUNDIR)
