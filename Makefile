# The commands a newcomer types. Each target installs what is missing first
# (as root through apt-get; otherwise it prints the one line to run).

PACKAGES := cmake ninja-build g++ clang libclang-rt-dev libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev \
            pkg-config clang-format
# ISA-L: the fast deflate of the PNG writer on Linux (zlib is used without it).
PACKAGES += libisal-dev
# stb_image.h: the PNG decoder of the Windows builds, also built natively for
# its tests and fuzz target.
PACKAGES += libstb-dev
# The test of morph's JSON manifest validates it against docs/manifest.schema.json.
PACKAGES += python3-jsonschema
# Only the benchmarks need these: the quantizer they compare with, the timer of
# bench/glance_photo.sh and the image metrics of bench/quality_compare.py.
BENCH_PACKAGES := pngquant time python3-pil python3-numpy python3-skimage
# The Windows builds: mingw-w64 (posix thread model, which GoogleTest needs),
# zlib for mingw, GoogleTest's sources to build for the target, and wine64.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686 g++-mingw-w64-i686-posix \
            libz-mingw-w64-dev googletest wine64
# Checking an installed tree renders the manual pages; the Debian package is
# built with dpkg-shlibdeps and checked with lintian.
INSTALL_PACKAGES := groff-base man-db
PACKAGE_PACKAGES := dpkg-dev lintian
# oxPNG.dll decodes with stb_image.h: Debian has no libpng for mingw.
WINDOWS_PACKAGES += libstb-dev
# Wine runs the Windows tests in a Japanese (code page 932) or Western locale
# compiled from the locale sources of this package.
WINDOWS_PACKAGES += locales
SOURCES = $(shell git ls-files '*.c' '*.cpp' '*.h' 2>/dev/null)
FUZZ_SECONDS ?= 60

.PHONY: all deps deps-windows build test test-quick test-clang test-release windows demo release bench fuzz format format-check clean
.PHONY: deps-install deps-package install-check package package-check determinism-check
.PHONY: deps-bench bench-quality
.PHONY: bench-sets
.PHONY: compare-outputs

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi

deps-windows:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"

deps-bench:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"

build: deps
	cmake --preset debug
	cmake --build --preset debug

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The Windows builds, cross-compiled with mingw-w64: both presets with
# warnings as errors (the 32-bit one is compiled and linked only, and its DLLs'
# export tables checked); the 64-bit unit tests and an end-to-end run of
# glance.exe, morph.exe and loupe.exe under wine64, whose bank must equal that
# of the native asan build, and whose preview must have its pixels (the
# Windows builds compress with zlib, the native ones with ISA-L). Wine runs headless in a prefix of its
# own under build/mingw64/, and its server is stopped at the end.
WINESERVER := $(firstword $(wildcard /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver /usr/bin/wineserver))
windows: deps deps-windows
	cmake --preset mingw64
	cmake --build --preset mingw64
	cmake --preset mingw32
	cmake --build --preset mingw32
	@for dll in texelkit oxBMP oxRGB oxPNG; do \
	  def=plugins/common/plugin.def; [ $$dll = texelkit ] && def=texelkit/texelkit.def; \
	  tests/check_dll_exports.sh i686-w64-mingw32-objdump build/mingw32/bin/$$dll.dll $$def || exit 1; \
	done
	cmake --preset asan
	cmake --build --preset asan --target glance morph loupe oxBMP oxRGB oxPNG draw_samples same_png_pixels
	@status=0; \
	ctest --preset mingw64 && tests/windows_e2e.sh build/mingw64/bin build/asan/bin build/mingw64/e2e && \
	  tests/png_windows_compare.sh build/mingw64/bin build/asan/bin build/mingw64/png-compare || status=$$?; \
	[ -z "$(WINESERVER)" ] || WINEPREFIX=$(CURDIR)/build/mingw64/wine $(WINESERVER) -k 2>/dev/null || true; \
	exit $$status

# The first thing to try: draws the bundled sample images (BMP, SGI, PNG),
# converts them with glance to 4-bit colour-index textures, cut into 64x64
# pieces, over a background, and says where the results are. glance writes
# straight to the terminal: on a UTF-8 terminal its texts come out in UTF-8.
# A failure of glance fails the target.
DEMO_DIR := demo-out
demo: build
	@mkdir -p $(DEMO_DIR)
	@build/debug/bin/draw_samples $(DEMO_DIR)
	@cd $(DEMO_DIR) && ../build/debug/bin/glance -f CI -s 4 -w 64 -h 64 picture.png sprite.rgb sprite.bmp -B backdrop.bmp
	@cd $(DEMO_DIR) && ../build/debug/bin/morph -f CI -s 4 -o plain.rpz picture.png && \
	  ../build/debug/bin/morph --quality best --dither floyd-steinberg -f CI -s 4 -o best.rpz picture.png && \
	  ../build/debug/bin/loupe -o quality-compare.bin plain.rpz best.rpz >/dev/null
	@echo
	@echo "Texture bank: $(CURDIR)/$(DEMO_DIR)/out.bin"
	@echo "Preview:      $(CURDIR)/$(DEMO_DIR)/out.png"
	@echo "CI4, plain beside --quality best --dither floyd-steinberg: $(CURDIR)/$(DEMO_DIR)/quality-compare.png"
	@cd $(DEMO_DIR) && ../build/debug/bin/draw_samples --frames 6 64 . >/dev/null && \
	  ../build/debug/bin/morph -f CI -s 8 --shared-palette --pin 0=transparent -o strip.rpz \
	    frame-0.png frame-1.png frame-2.png frame-3.png frame-4.png frame-5.png && \
	  ../build/debug/bin/loupe -o strip.bin strip.rpz >/dev/null
	@echo "Animation strip, one palette for six frames (--shared-palette): $(CURDIR)/$(DEMO_DIR)/strip.png"

# The quick inner loop: the same suite less the tests labelled slow (over a
# second under the sanitizers; cmake/TestLabels.cmake).
test-quick: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j2 -LE slow

# The same suite built by Clang, so both compilers hold warnings as errors.
test-clang: deps
	cmake --preset clang
	cmake --build --preset clang
	ctest --preset clang

release: deps
	cmake --preset release
	cmake --build --preset release

# The optimised build (benchmarks included) holds warnings as errors too, and
# its tests pass.
test-release: release
	ctest --test-dir build/release --output-on-failure

# The release build installed into a prefix under build/install-check, which
# is then moved: its layout, programs and manual pages are checked there, and
# the example consumer (examples/consumer) is built against it through
# find_package and through pkg-config (tests/install_check.sh).
deps-install:
	@$(MAKE) --no-print-directory deps PACKAGES="$(INSTALL_PACKAGES)"

install-check: release deps-install
	tests/install_check.sh build/release build/install-check

# The Debian package of the release build (build/release/texelkit_*.deb), and
# its check: lintian, then installed into and removed from an empty root
# (PACKAGE_CHECK_SYSTEM=1 also installs it with apt-get and purges it).
deps-package:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGE_PACKAGES)"

package: release deps-package
	cd build/release && cpack -G DEB

package-check: package
	tests/package_check.sh "$$(ls -t build/release/texelkit_*.deb | head -1)" build/package-check

# The same inputs give the same bytes from the GCC builds (sanitized and
# optimised) and the Clang build, run after run (tests/determinism_check.sh;
# run it after test, test-clang and release, which build the three).
determinism-check:
	tests/determinism_check.sh build/determinism build/release/bin build/asan/bin build/clang/bin

# What morph and loupe write, compared byte for byte between the working
# tree's release build and that of the git revision REF (default HEAD, so
# uncommitted changes are what is compared): every texel type and option set
# over a fixed corpus (tools/compare_outputs.py). The revision is exported into
# build/compare-ref/src and built there with the release preset; a second run
# against the same commit only rebuilds what changed. A check for refactors,
# run by hand: not part of .ci/run.
REF ?= HEAD
COMPARE_REF := build/compare-ref
COMPARE_TARGETS := morph loupe draw_samples oxBMP oxRGB oxPNG
compare-outputs: deps
	@commit=$$(git rev-parse --verify "$(REF)^{commit}") || exit 1; \
	if [ "$$(cat $(COMPARE_REF)/commit 2>/dev/null)" != "$$commit" ]; then \
	  rm -rf $(COMPARE_REF) && mkdir -p $(COMPARE_REF)/src && \
	  git archive "$$commit" | tar -x -C $(COMPARE_REF)/src && echo "$$commit" >$(COMPARE_REF)/commit || exit 1; \
	fi
	cd $(COMPARE_REF)/src && cmake --preset release >/dev/null && cmake --build --preset release --target $(COMPARE_TARGETS)
	cmake --preset release >/dev/null
	cmake --build --preset release --target $(COMPARE_TARGETS)
	/usr/bin/python3 tools/compare_outputs.py $(COMPARE_REF)/src/build/release/bin build/release/bin

bench: release
	@for b in build/release/bin/*_bench; do [ -x "$$b" ] && "$$b"; done

# Picture and time of the colour-index conversions beside pngquant's, on
# 4096x4096 and 1024x1024 photo-like pictures and an RGBA gradient.
bench-quality: release deps-bench
	/usr/bin/python3 bench/quality_compare.py build/release

# Whole-process times of texture sets: twelve 256x256 sprites into one
# palette's banks, 64 frames of 512x512 into one CI8 set (bench/texture_sets.sh).
bench-sets: release deps-bench
	bench/texture_sets.sh

# Each fuzz target runs for FUZZ_SECONDS over its seed corpus; any finding fails.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	@set -e; for f in build/fuzz/bin/*_fuzz; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); \
	  mkdir -p build/fuzz/corpus/$$name; seeds=; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 -artifact_prefix=build/fuzz/ \
	    build/fuzz/corpus/$$name $$seeds >build/fuzz/$$name.log 2>&1 || { tail -40 build/fuzz/$$name.log; exit 1; }; \
	done

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
