#!/usr/bin/python3
"""Compares the picture and the time of the colour-index conversions with
pngquant's on the same images, in one run.

    bench/quality_compare.py [BUILD_DIR] [--quick]   (default build/release)

Images: photo-like pictures of 4096x4096 and 1024x1024 drawn by
BUILD_DIR/bin/draw_samples --photo, and a 1024x1024 RGBA gradient whose alpha
falls from opaque to clear. For each image and palette size (256 and 16
entries) it runs:

- ChangeType (the plain median cut) and ChangeTypeWithOptions with the
  refined palette, without dithering, with Floyd-Steinberg and with ordered
  dithering, in one process (BUILD_DIR/bin/quality_probe, fastest of a few
  runs), and as whole processes: morph from the PNG to a texture bank;
- pngquant --speed 10 --nofs and pngquant with its defaults (dithering), as
  whole processes from the PNG to a PNG;
- RGBA5551 truncation, the ceiling of a palette of RGBA5551 entries.

It prints wall time (ms; in one process, and as a whole process), PSNR over
R, G and B against the 8-bit original and SSIM of both pictures' R, G and B
blurred with a Gaussian of sigma 1.5, which rewards dithering as the eye does.
Both measure only texels whose original alpha is at least 128: RGBA5551
entries keep one bit of alpha, so texels below it become the transparent
entry whatever their colour (pngquant keeps 8-bit alpha). --quick leaves out
the 4096x4096 picture.

Needs pngquant, python3-pil, python3-numpy and python3-skimage (make
bench-quality installs them).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image
from skimage.filters import gaussian
from skimage.metrics import structural_similarity

RUNS = 3


def wall_ms(command: list) -> float:
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def psnr(original: numpy.ndarray, result: numpy.ndarray) -> float:
    kept = original[..., 3] >= 128
    diff = original[..., :3][kept].astype(numpy.float64) - result[..., :3][kept].astype(numpy.float64)
    mse = numpy.mean(diff ** 2)
    return float("inf") if mse == 0 else 10 * numpy.log10(255.0 ** 2 / mse)


def ssim(original: numpy.ndarray, result: numpy.ndarray) -> float:
    # Texels below the alpha cut take the original's colour, so only the kept
    # ones differ.
    kept = (original[..., 3] >= 128)[..., None]
    mixed = numpy.where(kept, result[..., :3], original[..., :3])
    blur = lambda x: gaussian(x.astype(numpy.float32) / 255.0, sigma=1.5, channel_axis=2)
    return structural_similarity(blur(original[..., :3]), blur(mixed), channel_axis=2, data_range=1.0)


def gradient(path: str, side: int) -> None:
    y, x = numpy.mgrid[0:side, 0:side].astype(numpy.float64) / (side - 1)
    rgba = numpy.stack([255 * x, 255 * (1 - y), 128 + 100 * numpy.sin(6 * x * y), 255 * (1 - x * y)], axis=2)
    Image.fromarray(numpy.clip(rgba + 0.5, 0, 255).astype(numpy.uint8), "RGBA").save(path)


def main() -> int:
    args = [a for a in sys.argv[1:] if a != "--quick"]
    quick = "--quick" in sys.argv[1:]
    bin_dir = os.path.abspath(os.path.join(args[0] if args else "build/release", "bin"))
    probe = os.path.join(bin_dir, "quality_probe")
    morph = os.path.join(bin_dir, "morph")
    for program in (probe, morph, os.path.join(bin_dir, "draw_samples")):
        if not os.path.exists(program):
            print("%s is missing: run make release first" % program)
            return 1
    with tempfile.TemporaryDirectory(prefix="texelkit-quality-") as folder:
        images = []
        for side in ([] if quick else [4096]) + [1024]:
            path = os.path.join(folder, "photo%d.png" % side)
            subprocess.run([os.path.join(bin_dir, "draw_samples"), "--photo", str(side), path],
                           stdout=subprocess.DEVNULL, check=True)
            images.append(path)
        images.append(os.path.join(folder, "gradient1024.png"))
        gradient(images[-1], 1024)

        print("%-18s %-9s %-24s %9s %9s %8s %7s" % ("image", "type", "method", "in-proc", "process", "PSNR", "SSIM"))
        for path in images:
            original = numpy.asarray(Image.open(path).convert("RGBA"))
            height, width = original.shape[:2]
            raw = os.path.join(folder, "in.rgba")
            original.tofile(raw)
            name = os.path.basename(path)

            def report(kind, method, in_process, process, result):
                print("%-18s %-9s %-24s %9s %9s %8.2f %7.4f" % (
                    name, kind, method, "%.0f" % in_process if in_process else "-", "%.0f" % process if process else "-",
                    psnr(original, result), ssim(original, result)))

            def probe_run(kind, extra):
                out = os.path.join(folder, "out.rgba")
                ms = float(subprocess.run([probe, str(width), str(height), raw, out, kind, str(RUNS)] + extra,
                                          check=True, capture_output=True, text=True).stdout)
                return ms, numpy.fromfile(out, dtype=numpy.uint8).reshape(height, width, 4)

            ms, truncated = probe_run("RGBA5551", [])
            report("RGBA5551", "truncation (ChangeType)", ms, None, truncated)
            for extra, label in (([ "best", "fs"], "floyd-steinberg"), (["best", "ordered"], "ordered")):
                ms, result = probe_run("RGBA5551", extra)
                report("RGBA5551", label, ms, None, result)
            for kind, colours, bits in (("CI8_RGBA", 256, "8"), ("CI4_RGBA", 16, "4")):
                bank = os.path.join(folder, "out.rpz")
                morph_plain = wall_ms([morph, "-f", "CI", "-s", bits, "-o", bank, path])
                morph_best = wall_ms([morph, "--quality", "best", "-f", "CI", "-s", bits, "-o", bank, path])
                morph_fs = wall_ms([morph, "--quality", "best", "--dither", "floyd-steinberg", "-f", "CI", "-s", bits,
                                    "-o", bank, path])
                ms, result = probe_run(kind, [])
                report(kind, "ChangeType", ms, morph_plain, result)
                ms, result = probe_run(kind, ["best"])
                report(kind, "refined", ms, morph_best, result)
                ms, result = probe_run(kind, ["best", "fs"])
                report(kind, "refined floyd-steinberg", ms, morph_fs, result)
                ms, result = probe_run(kind, ["best", "ordered"])
                report(kind, "refined ordered", ms, None, result)
                quantised = os.path.join(folder, "pq.png")
                for label, flags in (("pngquant s10 nofs", ["--speed", "10", "--nofs"]), ("pngquant default", [])):
                    command = ["pngquant", str(colours)] + flags + ["--force", "--output", quantised, path]
                    process = wall_ms(command)
                    report(kind, label, None, process, numpy.asarray(Image.open(quantised).convert("RGBA")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
