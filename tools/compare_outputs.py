#!/usr/bin/env python3
"""Compares what two builds write, byte for byte.

Usage: compare_outputs.py [--work FOLDER] [--jobs N] REF_BIN NEW_BIN

REF_BIN and NEW_BIN are the bin/ folders of two builds (say, of an older
commit and of the working tree). The first build's draw_samples draws the
corpus (the sample images, a few animation frames) and a handful of files of
tests/fixtures/png_suite join it; then each build in turn runs morph over it for every
texel type and a set of option sets, and loupe over the banks morph wrote.
Every file a run writes, its standard output, its standard error and its exit
status are compared: each difference is printed and the exit status is 1.
A run that fails must fail the same way in both builds.

Both builds run from the same folder (a copy of their programs, plug-ins and
library in FOLDER/bin) and write into the same folder (FOLDER/run, moved aside
afterwards), so the paths in messages and dependency files are the same.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ("morph", "loupe", "draw_samples")

# Every texel type morph writes.
TYPES = [
    ("RGBA16", ["-f", "RGBA", "-s", "16"]),
    ("RGBA32", ["-f", "RGBA", "-s", "32"]),
    ("YUV16", ["-f", "YUV", "-s", "16"]),
    ("CI4C", ["-f", "CI", "-s", "4", "-t", "C"]),
    ("CI4I", ["-f", "CI", "-s", "4", "-t", "I"]),
    ("CI8C", ["-f", "CI", "-s", "8", "-t", "C"]),
    ("CI8I", ["-f", "CI", "-s", "8", "-t", "I"]),
    ("IA4", ["-f", "IA", "-s", "4"]),
    ("IA8", ["-f", "IA", "-s", "8"]),
    ("IA16", ["-f", "IA", "-s", "16"]),
    ("I4", ["-f", "I", "-s", "4"]),
    ("I8", ["-f", "I", "-s", "8"]),
]
COLOUR_INDEX = [name for name, _ in TYPES if name.startswith("CI")]

SAMPLES = ["picture.png", "picture.bmp", "picture.rgb", "sprite.bmp", "sprite.rgb", "sprite.png", "backdrop.bmp"]
# Grey, palette with transparency, grey with alpha, RGB(A) at 8 and 16 bits,
# interlaced and not, and one damaged file (every type refuses it alike).
PNG_SUITE = [
    "suite-c0-d16-plain-trns-7x5.png",
    "suite-c0-d2-adam7-9x10.png",
    "suite-c2-d16-adam7-trns-33x3.png",
    "suite-c3-d4-adam7-trns-33x3.png",
    "suite-c4-d16-plain-9x10.png",
    "suite-c6-d8-adam7-7x5.png",
    "edge-bad-filter.png",
]
FRAMES = ["frame-%d.png" % i for i in range(4)]
# sprite.png again under a name the emitted C identifiers, C comments, JSON
# strings and dependency files must escape.
ODD_NAME = "sprite *\u00e9 x.png"

# Option sets each type runs over picture.png and sprite.png (which has
# transparent texels), some over a name to escape; an option that has no effect on a type is refused,
# and the refusal is compared like any other output.
OPTION_SETS = [
    ("best", ["--quality", "best"]),
    ("fs", ["--dither", "floyd-steinberg"]),
    ("ordered", ["--dither", "ordered", "--dither-strength", "0.5"]),
    ("fs-alpha", ["--dither", "floyd-steinberg", "--dither-alpha", "--alpha-threshold", "200"]),
    ("best-fs", ["--quality", "best", "--dither", "floyd-steinberg"]),
    ("mip-box", ["--mipmaps", "auto", "--mip-filter", "box"]),
    ("mip-kaiser", ["--mipmaps", "auto", "--mip-filter", "kaiser"]),
    ("layout0", ["--layout", "0"]),
    ("layout1", ["--layout", "1"]),
    ("layout2", ["--layout", "2"]),
    ("pieces", ["-w", "48", "-h", "40"]),
    ("pieces-mip", ["-w", "64", "-h", "32", "--mipmaps", "2", "--layout", "1"]),
    ("bleed", ["--bleed"]),
    ("best-index0", ["--quality", "best", "--transparent-index0", "--alpha-threshold", "64"]),
    ("background", ["-B"]),
    ("emit-big", ["--emit", "raw,c,json", "--endian", "big"]),
    ("emit-little", ["--emit", "raw,c,json", "--endian", "little", "--mipmaps", "auto"]),
    ("emit-only", ["--emit", "c,json", "--no-bank", "-w", "64", "-h", "64"]),
    ("deps", ["-M", "out.d", "--emit", "raw"]),
]

# Sets of several inputs, for the colour-index types.
SET_OPTIONS = [
    ("shared", ["--shared-palette"]),
    ("shared-best-pin", ["--shared-palette", "--quality", "best", "--pin", "0=transparent", "--pin", "5=#12ab9C"]),
    ("banks", ["--banks"]),
    ("banks-pin", ["--banks", "--pin", "3=#FF000080", "--quality", "best", "--dither", "ordered"]),
    ("pin", ["--pin", "1=#00ff00"]),
]
PALETTE_FORMATS = ["gpl", "act", "pal", "png"]


def images(*names):
    return ["../../images/" + name for name in names]


def cases():
    """(folder, program, arguments) of every run, in order."""
    runs = [("draw_samples", "draw_samples", ["."])]
    for type_name, type_options in TYPES:
        for image in SAMPLES + PNG_SUITE:
            runs.append(("%s.plain.%s" % (type_name, image), "morph", type_options + ["-o", "out.rpz"] + images(image)))
        for set_name, options in OPTION_SETS:
            odd = [ODD_NAME] if set_name.startswith(("emit", "deps")) else []
            for image in ["picture.png", "sprite.png"] + odd:
                runs.append(("%s.%s.%s" % (type_name, set_name, image), "morph",
                             type_options + options + ["-o", "out.rpz"] + images(image)))
    for type_name, type_options in TYPES:
        if type_name not in COLOUR_INDEX:
            continue
        for set_name, options in SET_OPTIONS:
            runs.append(("%s.set-%s" % (type_name, set_name), "morph",
                         type_options + options + ["-o", "out.rpz"] + images(*FRAMES, "sprite.png", "backdrop.bmp")))
        # Each palette file format written, then read back by a conversion
        # against it.
        for kind in PALETTE_FORMATS:
            runs.append(("%s.palette-%s" % (type_name, kind), "morph",
                         type_options + ["--write-palette", "out." + kind, "-o", "out.rpz"] + images("picture.png")))
    return runs


def palette_runs():
    """Conversions against the palette files the first runs wrote."""
    runs = []
    for type_name, type_options in TYPES:
        if type_name not in COLOUR_INDEX:
            continue
        for kind in PALETTE_FORMATS:
            palette = "../%s.palette-%s/out.%s" % (type_name, kind, kind)
            runs.append(("%s.against-%s" % (type_name, kind), "morph",
                         type_options + ["--palette", palette, "--dither", "floyd-steinberg", "-o", "out.rpz"] +
                         images("sprite.png")))
    return runs


def run(bin_folder, work, folder, program, arguments):
    """Runs one program in its own folder; keeps its output and status there."""
    where = os.path.join(work, folder)
    os.makedirs(where, exist_ok=True)
    done = subprocess.run([os.path.join(bin_folder, program)] + arguments, cwd=where, stdin=subprocess.DEVNULL,
                          capture_output=True, env=dict(os.environ, LC_ALL="C"), check=False)
    for name, data in (("stdout", done.stdout), ("stderr", done.stderr), ("status", b"%d\n" % done.returncode)):
        with open(os.path.join(where, "%s.%s" % (program, name)), "wb") as out:
            out.write(data)
    return done.returncode


def run_build(source_bin, work, jobs):
    """All runs of one build, into work/run; returns where they were moved."""
    bin_folder = os.path.join(work, "bin")
    shutil.rmtree(bin_folder, ignore_errors=True)
    os.makedirs(bin_folder)
    for name in os.listdir(source_bin):
        if name in PROGRAMS or name.endswith(".so") or ".so." in name:
            shutil.copy2(os.path.join(source_bin, name), bin_folder, follow_symlinks=False)
    for program in PROGRAMS:
        if not os.path.exists(os.path.join(bin_folder, program)):
            sys.exit("compare_outputs: %s has no %s" % (source_bin, program))
    out = os.path.join(work, "run")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for batch in (cases(), palette_runs()):
            statuses = list(pool.map(lambda c: (c[0], run(bin_folder, out, *c)), batch))
            # Every bank is viewed: loupe writes it again with its preview.
            viewed = [(folder, "loupe", ["-o", "view.bin", "out.rpz"]) for folder, status in statuses
                      if status == 0 and os.path.exists(os.path.join(out, folder, "out.rpz"))]
            list(pool.map(lambda c: run(bin_folder, out, *c), viewed))
    return out


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def files_under(folder):
    found = set()
    for parent, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


def compare(ref, new):
    """Prints each difference between the two trees; returns their count."""
    differences = 0
    ref_files, new_files = files_under(ref), files_under(new)
    for path in sorted(ref_files | new_files):
        if path not in new_files or path not in ref_files:
            print("only in the %s build: %s" % ("reference" if path in ref_files else "new", path))
            differences += 1
            continue
        with open(os.path.join(ref, path), "rb") as a, open(os.path.join(new, path), "rb") as b:
            old_bytes, new_bytes = a.read(), b.read()
        if old_bytes == new_bytes:
            continue
        differences += 1
        print("differs: %s (%d bytes before, %d after, first at byte %d)" %
              (path, len(old_bytes), len(new_bytes), first_difference(old_bytes, new_bytes)))
        if path.endswith((".stdout", ".stderr", ".status")):
            print("  before: %r" % old_bytes[:400])
            print("  after:  %r" % new_bytes[:400])
    return differences


def main():
    parser = argparse.ArgumentParser(description="Compares the outputs of two builds byte for byte.")
    parser.add_argument("--work",
                        help="folder for the corpus and outputs, emptied first and kept (default: a temporary one)")
    parser.add_argument("--jobs", type=int, default=2, help="runs at once (default 2)")
    parser.add_argument("ref_bin")
    parser.add_argument("new_bin")
    args = parser.parse_args()
    ref_bin, new_bin = os.path.abspath(args.ref_bin), os.path.abspath(args.new_bin)
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="compare_outputs.")
    try:
        shutil.rmtree(work, ignore_errors=True)
        corpus = os.path.join(work, "images")
        os.makedirs(corpus)
        for arguments in ([corpus], ["--frames", str(len(FRAMES)), "32", corpus]):
            drawn = subprocess.run([os.path.join(ref_bin, "draw_samples")] + arguments, capture_output=True,
                                   check=False)
            if drawn.returncode != 0:
                sys.exit("compare_outputs: draw_samples failed: %s" % drawn.stderr.decode(errors="replace"))
        for name in PNG_SUITE:
            shutil.copy(os.path.join(ROOT, "tests", "fixtures", "png_suite", name), corpus)
        shutil.copy(os.path.join(corpus, "sprite.png"), os.path.join(corpus, ODD_NAME))
        outputs = []
        for side, bin_folder in (("reference", ref_bin), ("new", new_bin)):
            moved = os.path.join(work, side)
            os.rename(run_build(bin_folder, work, args.jobs), moved)
            outputs.append(moved)
        runs = len(cases()) + len(palette_runs())
        differences = compare(*outputs)
        if differences:
            print("compare_outputs: %d differences between %s and %s" % (differences, ref_bin, new_bin))
            return 1
        failed = 0
        for path in files_under(outputs[0]):
            if path.endswith("morph.status"):
                with open(os.path.join(outputs[0], path), "rb") as status:
                    failed += status.read() != b"0\n"
        print("compare_outputs: %d runs of morph (%d refused alike) and the loupe views of their banks: "
              "the same bytes from %s and %s" % (runs - 1, failed, ref_bin, new_bin))
        return 0
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
