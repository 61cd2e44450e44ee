# make run   - set up, build and start the program (arguments: ARGS="...")
# make test  - set up, build, and run all tests, also under AddressSanitizer and UBSan
# make bench - time the long commands in the window and headless against a bare C program
# make install PREFIX=DIR - build and install into DIR (default /usr/local; ~/.local for one user)
# SETUP=skip leaves the package check out (systems without apt-get).
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?=
SETUP ?=
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev \
            console-setup-linux psf-unifont xvfb xauth x11-utils x11-apps man-db \
            desktop-file-utils time

.PHONY: run test build build-sanitize setup install clean format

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

run: build
	$(BUILD)/bin/glypher $(ARGS)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

test: build build-sanitize
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(SAN_BUILD)
