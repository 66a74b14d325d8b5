# The two commands of the README: `make demo` and `make test`.
.PHONY: all bootstrap build build-asan build-tsan build-clang build-fuzz test fuzz demo bench lint format format-check clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset default >/dev/null
	cmake --build --preset default

build-asan: bootstrap
	cmake --preset asan >/dev/null
	cmake --build --preset asan

# Only the libraries and the suite that the ThreadSanitizer test needs.
build-tsan: bootstrap
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan

# The default build with clang, its warnings errors too; without the benchmarks.
build-clang: bootstrap
	cmake --preset clang >/dev/null
	cmake --build --preset clang

build-fuzz: bootstrap
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

test: build build-asan build-tsan build-clang build-fuzz
	ctest --preset default
	ctest --preset asan
	ctest --preset tsan
	ctest --preset clang
	ctest --preset fuzz

# Every fuzz target at once for FUZZ_SECONDS each; the corpora grow in build/fuzz/fuzz-run.
FUZZ_SECONDS ?= 180
fuzz: build-fuzz
	scripts/fuzz build/fuzz $(FUZZ_SECONDS)

demo: build
	@scripts/demo build/default

# The benchmarks with the goals and the growth summary at the end; BENCH_ARGS go to Google
# Benchmark. Then the host stand-in's peak memory on the largest configuration.
bench: build
	build/default/bin/telvane_bench $(BENCH_ARGS)
	bench/peak_memory.sh build/default/bin

# The fuzz targets are analysed with the fuzz build's flags, everything else with the default's.
lint: build build-fuzz
	TELVANE_BOOTSTRAP_TOOLS=1 scripts/bootstrap
	git ls-files '*.cpp' ':!tests/fuzz/*' | xargs -P "$$(nproc)" -n 4 clang-tidy -quiet -p build/default
	git ls-files 'tests/fuzz/*.cpp' | xargs -P "$$(nproc)" -n 1 clang-tidy -quiet -p build/fuzz

format:
	TELVANE_BOOTSTRAP_TOOLS=1 scripts/bootstrap
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails on any file that `make format` would change.
format-check:
	TELVANE_BOOTSTRAP_TOOLS=1 scripts/bootstrap
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
