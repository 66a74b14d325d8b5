# The two commands of the README: `make demo` and `make test`.
.PHONY: all bootstrap build build-asan test demo lint format clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset default >/dev/null
	cmake --build --preset default

build-asan: bootstrap
	cmake --preset asan >/dev/null
	cmake --build --preset asan

test: build build-asan
	ctest --preset default
	ctest --preset asan

demo: build
	@scripts/demo build/default

lint: build
	TELVANE_BOOTSTRAP_TOOLS=1 scripts/bootstrap
	git ls-files '*.cpp' | xargs -P "$$(nproc)" -n 4 clang-tidy -quiet -p build/default

format:
	TELVANE_BOOTSTRAP_TOOLS=1 scripts/bootstrap
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
