#!/usr/bin/python3
"""Compares the picture and the time of the colour-index conversions with
pngquant's on the same images, in one run.

    bench/quality_compare.py [BUILD_DIR] [--quick]   (default build/release)

Images: photo mosaics of 4096x4096 and 1024x1024, a 4x4 grid of tiles cut
from the photographs python3-skimage ships (astronaut, chelsea, coffee,
motorcycle_left, hubble_deep_field, ihc, rocket, retina: each once as its
central square and once as a closer view of its centre, resized with
Lanczos), and a 1024x1024 RGBA gradient whose alpha falls from opaque to
clear. For each image and palette size (256 and 16 entries) it runs:

- ChangeType (the plain median cut) and ChangeTypeWithOptions with the
  refined palette, without dithering, with Floyd-Steinberg and with ordered
  dithering, in one process (BUILD_DIR/bin/quality_probe, fastest of a few
  runs), and as whole processes: morph from the PNG to a texture bank;
- pngquant --speed 10 --nofs and pngquant with its defaults (dithering), as
  whole processes from the PNG to a PNG;
- RGBA5551 truncation, the ceiling of a palette of RGBA5551 entries.

It prints wall time (ms; in one process, and as a whole process), the peak
resident size of the whole process (MiB), PSNR over R, G and B against the
8-bit original, SSIM of both pictures' R, G and B blurred with a Gaussian of
sigma 1.5, which rewards dithering as the eye does, and the time of the
refined morph over pngquant --speed 10 --nofs's. PSNR and SSIM measure only
texels whose original alpha is at least 128: RGBA5551 entries keep one bit of
alpha, so texels below it become the transparent entry whatever their colour
(pngquant keeps 8-bit alpha). --quick leaves out
the 4096x4096 mosaic.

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


def wall_ms(command: list) -> tuple:
    """Median wall time in ms and the largest peak resident size in MiB of
    RUNS runs of a whole process (the peak as /usr/bin/time reports it)."""
    times, peaks = [], []
    with tempfile.NamedTemporaryFile(prefix="texelkit-peak-") as peak:
        for _ in range(RUNS):
            start = time.perf_counter()
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command, stdout=subprocess.DEVNULL,
                           check=True)
            times.append(time.perf_counter() - start)
            with open(peak.name) as report:
                peaks.append(int(report.read().split()[-1]) / 1024.0)
    return statistics.median(times) * 1e3, max(peaks)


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


PHOTO_FOLDER = "/usr/lib/python3/dist-packages/skimage/data"
PHOTOS = ("astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png", "hubble_deep_field.jpg", "ihc.png",
          "rocket.jpg", "retina.jpg")


def mosaic(path: str, side: int) -> None:
    """A 4x4 grid of photographs, the same bytes on every run: each photo's
    central square, then the central half of that square, each resized to a
    tile with Lanczos."""
    tile = side // 4
    picture = Image.new("RGB", (side, side))
    crops = []
    for name in PHOTOS:
        photo = Image.open(os.path.join(PHOTO_FOLDER, name)).convert("RGB")
        width, height = photo.size
        square = min(width, height)
        for part in (square, square // 2):
            left, top = (width - part) // 2, (height - part) // 2
            crops.append(photo.crop((left, top, left + part, top + part)))
    for index, crop in enumerate(crops):
        picture.paste(crop.resize((tile, tile), Image.LANCZOS), ((index % 4) * tile, (index // 4) * tile))
    picture.convert("RGBA").save(path)


def main() -> int:
    args = [a for a in sys.argv[1:] if a != "--quick"]
    quick = "--quick" in sys.argv[1:]
    bin_dir = os.path.abspath(os.path.join(args[0] if args else "build/release", "bin"))
    probe = os.path.join(bin_dir, "quality_probe")
    morph = os.path.join(bin_dir, "morph")
    for program in (probe, morph):
        if not os.path.exists(program):
            print("%s is missing: run make release first" % program)
            return 1
    with tempfile.TemporaryDirectory(prefix="texelkit-quality-") as folder:
        images = []
        for side in ([] if quick else [4096]) + [1024]:
            images.append(os.path.join(folder, "mosaic%d.png" % side))
            mosaic(images[-1], side)
        images.append(os.path.join(folder, "gradient1024.png"))
        gradient(images[-1], 1024)

        print("%-18s %-9s %-24s %9s %9s %8s %8s %7s" % ("image", "type", "method", "in-proc", "process", "peak MiB",
                                                      "PSNR", "SSIM"))
        for path in images:
            original = numpy.asarray(Image.open(path).convert("RGBA"))
            height, width = original.shape[:2]
            raw = os.path.join(folder, "in.rgba")
            original.tofile(raw)
            name = os.path.basename(path)

            def report(kind, method, in_process, process, result):
                ms, peak = process if process else (None, None)
                print("%-18s %-9s %-24s %9s %9s %8s %8.2f %7.4f" % (
                    name, kind, method, "%.0f" % in_process if in_process else "-", "%.0f" % ms if ms else "-",
                    "%.0f" % peak if peak else "-", psnr(original, result), ssim(original, result)))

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
                    if label == "pngquant s10 nofs":
                        print("%-18s %-9s refined / pngquant s10 nofs, whole processes: %.2fx" % (
                            name, kind, morph_best[0] / process[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
