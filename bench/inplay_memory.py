#!/usr/bin/env python3
"""Where the memory in play goes: bench_game_cpu's level, read by allocation site and by mapping.

Runs `bench_game_cpu SCALE --stop-in-play` (or, with `--on mode-chooser`, `--stop-on-mode-chooser`, where the
session's peak has been) twice: once plainly, for the process's mappings from /proc at the
moment the memory in play is read (RSS, its own pages and those of mapped files, the relocations written into
the libraries' pages, the largest libraries), and once under heaptrack, which sees the process end there with
nothing freed and so reports every block held in play with the place that allocated it. Each block is put
under the innermost frame of its stack that names a known holder (the OpenAL context, the window surface, the
kept backdrop, the scaled copies, the fonts...), else under "elsewhere". heaptrack counts the bytes asked for,
which pages never touched do not make resident; its own memory is why the second run is not the one read
from /proc.

    bench/inplay_memory.py [--scale 2] [--on play|mode-chooser] [--bench build/bench/bench_game_cpu] [--sites N]

Needs heaptrack (apt-get install heaptrack).
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Innermost first: the first frame of a stack, from the allocation outwards, that holds one of these names
# the block's holder.
HOLDERS = [
    ("OpenAL context (its voices)", "MixerDevice::openLoopback"),
    ("sound card context", "MixerDevice::openCard"),
    ("window surface", "Core::open"),
    ("kept backdrop (the scenery's pixels)", "FrameComposer::renderComposed"),
    ("scaled copies", "TextureCache::copyTexture"),
    ("software copy scratch", "SoftCopy::"),
    ("pictures moved into textures", "TextureCache::intoTexture"),
    ("text rasters", "TextureCache::fromSurface"),
    ("fonts open and their glyphs", "FontRegistry::"),
    ("fonts open and their glyphs", "Text::layout"),
    ("fonts open and their glyphs", "Text::drawRaster"),
    ("image files kept and decoded pictures", "TextureCache::"),
    ("long clips kept encoded", "decodeClip"),
    ("short clips' OpenAL buffers", "AlBuffer::fill"),
    ("clips playing (streams)", "detail::Stream::"),
    ("clips playing (streams)", "ClipStream::"),
    ("display tree", "Group::adopt"),
    ("display tree", "DisplayObject::"),
    ("display tree", "Group::new"),
    ("particles", "Particle"),
    ("board scene and level table", "wf::level"),
    ("other engine and game objects", "engine::"),
    ("other engine and game objects", "wf::"),
    ("libraries' start-up (constructors)", "dl-init"),
    ("libraries' start-up (constructors)", "asn1_"),
]


def mappings(path):
    rows, cur = [], None
    with open(path) as f:
        for line in f:
            m = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \d+\s*(.*)$", line)
            if m:
                cur = {"name": m.group(4).strip(), "perm": m.group(3)}
                rows.append(cur)
                continue
            m = re.match(r"^(\w+):\s+(\d+) kB", line)
            if m and cur is not None:
                cur[m.group(1)] = int(m.group(2)) / 1024
    return rows


def loads(library):
    """The libraries `library` loads, itself included, by their file names, as ldd resolves them."""
    out = subprocess.run(["ldd", library], capture_output=True, text=True).stdout
    found = {os.path.basename(os.path.realpath(library))}
    for line in out.splitlines():
        m = re.search(r"=> (/\S+)", line)
        if m:
            found.add(os.path.basename(os.path.realpath(m.group(1))))
    return found


def loaded_only_by(binary, library):
    """What `binary` loads only because it links `library`: that library and what nothing else it links
    loads."""
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]",
                        subprocess.run(["readelf", "-d", binary], capture_output=True, text=True).stdout)
    paths = {}
    for line in subprocess.run(["ldd", binary], capture_output=True, text=True).stdout.splitlines():
        m = re.match(r"\s*(\S+) => (/\S+)", line)
        if m:
            paths[m.group(1)] = m.group(2)
    if library not in paths:
        return set()
    others = set()
    for name in needed:
        if name != library and name in paths:
            others |= loads(paths[name])
    return loads(paths[library]) - others


def print_mappings(rows, libraries, only_curl):
    total = sum(r.get("Rss", 0) for r in rows)
    own = sum(r.get("Anonymous", 0) for r in rows)
    shared = [r for r in rows if r["perm"].endswith("s") and r.get("Rss", 0) > 0]
    relocations = sum(r.get("Anonymous", 0) for r in rows if r["name"].startswith("/"))
    heap = sum(r.get("Rss", 0) for r in rows if r["name"] == "[heap]")
    anonymous = sum(r.get("Rss", 0) for r in rows if r["name"] == "")
    stack = sum(r.get("Rss", 0) for r in rows if r["name"] == "[stack]")
    files = collections.Counter()
    for r in rows:
        if r["name"].startswith("/") and not r["perm"].endswith("s"):
            files[os.path.basename(r["name"])] += r.get("Rss", 0) - r.get("Anonymous", 0)
    print(f"  RSS {total:.1f} MB: own pages {own:.1f} (the heap {heap:.1f}, other anonymous maps {anonymous:.1f}, "
          f"written pages of the libraries {relocations:.1f}, main stack {stack:.2f}), "
          f"shared memory {sum(r.get('Rss', 0) for r in shared):.1f}, file pages {sum(files.values()):.1f}")
    print("  largest file mappings: " +
          ", ".join(f"{name} {mb:.2f}" for name, mb in files.most_common(libraries)))
    if not any(os.path.basename(r["name"]).startswith("libcurl") for r in rows):
        print("  libcurl: not loaded (the game opens it at its first request)")
    elif only_curl:
        curl = [r for r in rows if os.path.basename(os.path.realpath(r["name"])) in only_curl]
        print(f"  libcurl and the {len(only_curl) - 1} libraries only it loads: "
              f"{sum(r.get('Rss', 0) for r in curl):.1f} MB resident, "
              f"{sum(r.get('Anonymous', 0) for r in curl):.1f} of it written pages")


def holders(stacks_file, sites):
    held = collections.Counter()
    elsewhere = collections.Counter()
    with open(stacks_file) as f:
        for line in f:
            stack, _, count = line.rstrip("\n").rpartition(" ")
            frames = stack.split(";")
            found = None
            for frame in reversed(frames):
                found = next((name for name, pattern in HOLDERS if pattern in frame), None)
                if found:
                    break
            if found:
                held[found] += int(count)
            else:
                elsewhere[";".join(frames[-2:])[:120]] += int(count)
    mb = 1024 * 1024
    print(f"  heap and mmap blocks held, by holder (heaptrack, bytes asked for): "
          f"{(sum(held.values()) + sum(elsewhere.values())) / mb:.2f} MB")
    for name, n in held.most_common():
        print(f"    {n / mb:6.2f} MB  {name}")
    print(f"    {sum(elsewhere.values()) / mb:6.2f} MB  elsewhere; the largest:")
    for where, n in elsewhere.most_common(sites):
        print(f"      {n / 1024:7.1f} KB  {where}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scale", type=int, default=2, choices=(1, 2, 3, 4))
    parser.add_argument("--bench", default=os.path.join(here, "..", "build", "bench", "bench_game_cpu"))
    parser.add_argument("--on", choices=("play", "mode-chooser"), default="play",
                        help="where the run stops and is read: in play, or on the mode chooser (the peak)")
    parser.add_argument("--sites", type=int, default=5, help="unnamed sites to list")
    parser.add_argument("--libraries", type=int, default=12, help="file mappings to list")
    args = parser.parse_args()
    for tool in ("heaptrack", "heaptrack_print"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed: apt-get install heaptrack")
    with tempfile.TemporaryDirectory(prefix="wf-inplay-") as tmp:
        smaps = os.path.join(tmp, "smaps")
        stop = "--stop-in-play" if args.on == "play" else "--stop-on-mode-chooser"
        plain = subprocess.run([args.bench, str(args.scale), stop, smaps], capture_output=True, text=True)
        if not os.path.exists(smaps):
            sys.exit(f"bench_game_cpu did not reach {args.on}:\n{plain.stdout}{plain.stderr}")
        read = re.sub(r"; smaps in .*", "", plain.stdout.strip().splitlines()[-1])
        print(f"bench_game_cpu {args.scale}, {'the level in play' if args.on == 'play' else 'the mode chooser'} "
              f"({read})")
        print_mappings(mappings(smaps), args.libraries, loaded_only_by(args.bench, "libcurl.so.4"))

        profile = os.path.join(tmp, "profile")
        subprocess.run(["heaptrack", "-o", profile, args.bench, str(args.scale), stop,
                        os.path.join(tmp, "smaps-profiled")], capture_output=True, text=True)
        recorded = next((os.path.join(tmp, f) for f in os.listdir(tmp) if f.startswith("profile")), None)
        if not recorded:
            sys.exit("heaptrack wrote no profile")
        stacks = os.path.join(tmp, "stacks")
        subprocess.run(["heaptrack_print", "-f", recorded, "--print-leaks", "0", "--print-peaks", "0",
                        "--print-allocators", "0", "--print-temporary", "0",
                        "-F", stacks, "--flamegraph-cost-type", "leaked"], capture_output=True, text=True)
        holders(stacks, args.sites)


if __name__ == "__main__":
    main()
