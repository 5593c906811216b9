# The commands a newcomer types. Each target installs what is missing first
# (as root through apt-get; otherwise it prints the one line to run).

PACKAGES := cmake ninja-build g++ clang libclang-rt-dev libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev \
            pkg-config clang-format
SOURCES = $(shell git ls-files '*.c' '*.cpp' '*.h' 2>/dev/null)
FUZZ_SECONDS ?= 60

.PHONY: all deps build test demo release bench fuzz format format-check clean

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

build: deps
	cmake --preset debug
	cmake --build --preset debug

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The first thing to try: draws the bundled sample images (BMP, SGI, PNG),
# converts them with glance to 4-bit colour-index textures, cut into 64x64
# pieces, over a background, and says where the results are. glance prints in
# CP932 by design; iconv shows it readably on a UTF-8 terminal.
DEMO_DIR := demo-out
demo: build
	@mkdir -p $(DEMO_DIR)
	@build/debug/bin/draw_samples $(DEMO_DIR)
	@cd $(DEMO_DIR) && { ../build/debug/bin/glance -f CI -s 4 -w 64 -h 64 picture.png sprite.rgb sprite.bmp \
	    -B backdrop.bmp; echo $$? >.glance-status; } | iconv -f CP932 -t UTF-8; \
	  status=$$(cat .glance-status); rm -f .glance-status; [ "$$status" = 0 ] || exit $$status
	@echo
	@echo "Texture bank: $(CURDIR)/$(DEMO_DIR)/out.bin"
	@echo "Preview:      $(CURDIR)/$(DEMO_DIR)/out.png"

release: deps
	cmake --preset release
	cmake --build --preset release

bench: release
	@for b in build/release/bin/*_bench; do [ -x "$$b" ] && "$$b"; done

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
