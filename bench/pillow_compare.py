#!/usr/bin/python3
"""Times the loaders against the Pillow imaging library on the same files.

    bench/pillow_compare.py [BUILD_DIR]      (default build/release)

Runs BUILD_DIR/bin/loaders_bench, which writes its images to a temporary
folder kept for this run, then loads each image with Pillow in this process
(Image.open + load, as many times as the benchmark did) and prints both
times and the texel throughput. Needs the Debian package python3-pil.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

REPEATS = 5


def pillow_seconds(path: str) -> float:
    best = []
    for _ in range(REPEATS + 1):
        start = time.perf_counter()
        with Image.open(path) as image:
            image.load()
        best.append(time.perf_counter() - start)
    return sum(best[1:]) / REPEATS  # the first load warms the file cache


def main() -> int:
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    bench = os.path.join(build, "bin", "loaders_bench")
    with tempfile.TemporaryDirectory(prefix="texelkit-bench-") as folder:
        env = dict(os.environ, TEXELKIT_BENCH_DIR=folder)
        out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=1"], env=env, check=True,
                             capture_output=True, text=True).stdout
        print("%-20s %12s %12s %12s %12s" % ("file", "ours ms", "Pillow ms", "ours MB/s", "Pillow MB/s"))
        for run in json.loads(out)["benchmarks"]:
            name = run["label"]
            ours_ms = run["real_time"]  # milliseconds (the benchmark's unit)
            texel_mb = run["bytes_per_second"] * ours_ms / 1e3 / 1e6
            pillow_ms = pillow_seconds(os.path.join(folder, name)) * 1e3
            print("%-20s %12.1f %12.1f %12.0f %12.0f" % (name, ours_ms, pillow_ms, texel_mb / ours_ms * 1e3,
                                                        texel_mb / pillow_ms * 1e3))
    return 0


if __name__ == "__main__":
    sys.exit(main())
