#!/usr/bin/python3
"""Times the loaders against the Pillow imaging library on the same files.

    bench/pillow_compare.py [BUILD_DIR]      (default build/release)

Runs BUILD_DIR/bin/loaders_bench, which writes its images to a temporary
folder kept for this run, then loads each image with Pillow (Image.open +
load) and prints both times and the texel throughput:

- in one process: the benchmark's mean beside Pillow's mean over repeated
  loads in this interpreter (both may reuse memory freed by the last load);
- one process per load, as a converter loads its file: BUILD_DIR/bin/plugin_host
  (built with the tests) loading through the plug-in beside a python3 that
  imports Pillow and loads, each less the same process doing nothing.

Needs the Debian package python3-pil.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

REPEATS = 5


def pillow_ms(path: str) -> float:
    times = []
    for _ in range(REPEATS + 1):
        start = time.perf_counter()
        with Image.open(path) as image:
            image.load()
        times.append(time.perf_counter() - start)
    return sum(times[1:]) / REPEATS * 1e3  # the first load warms the file cache


def process_ms(command: list) -> float:
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def main() -> int:
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    bin_dir = os.path.abspath(os.path.join(build, "bin"))  # the host runs from another folder
    with tempfile.TemporaryDirectory(prefix="texelkit-bench-") as folder:
        env = dict(os.environ, TEXELKIT_BENCH_DIR=folder)
        out = subprocess.run([os.path.join(bin_dir, "loaders_bench"), "--benchmark_format=json",
                              "--benchmark_min_time=1"], env=env, check=True, capture_output=True, text=True).stdout
        runs = json.loads(out)["benchmarks"]

        print("In one process")
        print("%-20s %10s %10s %11s %11s" % ("file", "ours ms", "Pillow ms", "ours MB/s", "Pillow MB/s"))
        for run in runs:
            ours = run["real_time"]  # milliseconds, the benchmark's unit
            texel_mb = run["bytes_per_second"] * ours / 1e3 / 1e6
            pillow = pillow_ms(os.path.join(folder, run["label"]))
            print("%-20s %10.1f %10.1f %11.0f %11.0f" % (run["label"], ours, pillow, texel_mb / ours * 1e3,
                                                        texel_mb / pillow * 1e3))

        host = os.path.join(bin_dir, "plugin_host")
        if not os.path.exists(host):
            print("(no %s: one-process-per-load figures skipped)" % host)
            return 0
        print("\nOne process per load (process start-up subtracted)")
        print("%-20s %10s %10s" % ("file", "ours ms", "Pillow ms"))
        python = [sys.executable, "-c"]
        for run in runs:
            name = run["label"]
            plugin = os.path.join(bin_dir, "oxBMP.so" if name.endswith(".bmp") else "oxRGB.so")
            path = os.path.join(folder, name)
            ours = process_ms([host, plugin, "-l", path]) - process_ms([host, plugin, "-e", "x"])
            pillow = (process_ms(python + ["from PIL import Image; Image.open(%r).load()" % path]) -
                      process_ms(python + ["from PIL import Image"]))
            print("%-20s %10.1f %10.1f" % (name, ours, pillow))
    return 0


if __name__ == "__main__":
    sys.exit(main())
