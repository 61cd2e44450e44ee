# make run   - set up, build and start the program (arguments: ARGS="...")
# make test  - set up, build, and run all tests, also under AddressSanitizer and UBSan, and every
#              fuzz target once over its corpus
# make fuzz  - build the fuzz targets with clang and run each for FUZZ_SECONDS (all at once;
#              FUZZ_TARGETS="header tdbscan" picks some, FUZZ_JOBS=n runs n processes each)
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev \
            console-setup-linux psf-unifont xvfb xauth clang libclang-rt-14-dev

.PHONY: run test build build-sanitize fuzz-build fuzz setup clean format

setup:
	@./scripts/setup-packages $(PACKAGES)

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

test: build build-sanitize fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)
	./scripts/fuzz $(FUZZ_BUILD) regress

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
