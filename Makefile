# make run   - set up, build and start the program (arguments: ARGS="...")
# make test  - set up, build, and run all tests, also under AddressSanitizer and UBSan, and every
#              fuzz target once over its corpus
# make fuzz  - build the fuzz targets with clang and run each for FUZZ_SECONDS (FUZZ_TARGETS=
#              "header tdbscan" picks some; as many processes as the cores and the memory allow,
#              about 350 MB each, in turns when that is fewer than the targets; FUZZ_JOBS=n runs
#              n processes each)
# make bench - time the long commands in the window and headless against a bare C program
# make install PREFIX=DIR - build and install into DIR (default /usr/local; ~/.local for one user)
# SETUP=skip leaves the package check out (systems without apt-get).
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?=
SETUP ?=
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev \
            console-setup-linux psf-unifont xvfb xauth x11-utils x11-apps man-db \
            desktop-file-utils clang libclang-rt-dev time strace

.PHONY: run test bench build build-sanitize fuzz-build fuzz setup install clean format

setup:
ifneq ($(SETUP),skip)
	@./scripts/setup-packages $(PACKAGES)
endif

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(SAN_BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DGLYPHER_SANITIZE=ON

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: setup $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DGLYPHER_FUZZ=ON

fuzz-build: setup $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	./scripts/fuzz $(FUZZ_BUILD) run $(FUZZ_SECONDS)

run: build
	$(BUILD)/bin/glypher $(ARGS)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# Without clang (only with SETUP=skip, as setup installs it) the fuzz targets are left out, and
# make test says so.
test: build build-sanitize
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)
	@if command -v clang++ >/dev/null 2>&1; then \
	    $(MAKE) --no-print-directory fuzz-build && ./scripts/fuzz $(FUZZ_BUILD) regress; \
	else \
	    echo "make test: clang++ is not installed: the fuzz targets were not run" >&2; \
	fi

# The long commands timed in the window (under Xvfb) and headless against a bare C program
# (options for more runs or other sizes: BENCH_ARGS="--runs 9 --list-files 5000").
BENCH_ARGS ?=
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target glypher_bench
	xvfb-run -a -s '-screen 0 1280x1024x24' env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \
	    $(BUILD)/bench/glypher_bench --program $(BUILD)/bin/glypher \
	    --bare $(BUILD)/bench/bare_io $(BENCH_ARGS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
