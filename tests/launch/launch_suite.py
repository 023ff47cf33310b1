#!/usr/bin/env python3
"""Shortcuts that Wine's own shell starts: corpus shortcuts retargeted by pathmend-cli to a tiny
program (marker.exe, which writes <its path>.ran and ends), each started with `wine start /wait`,
and the starts counted per shape of target.

The drive table is a Wine prefix's own (WINEPREFIX, made by the caller), so pathmend-cli writes
for Wine: C: is the prefix's drive_c, M: a mapped drive into its unc/ table, \\\\FILESRV\\Public
that share. A start counts when the marker's .ran appears within a few seconds (`wine start
/wait` returns before a program started through a shortcut has ended).

Usage: launch_suite.py CLI MARKER FIXTURES [--per-shape N] [--expect-all] [--only SHAPE]
Prints one line per shape: shape, shortcuts retargeted, started. With --expect-all it fails
unless every retargeted shortcut of every shape Wine can open started.
"""
import json
import os
import shutil
import subprocess
import sys
import time

# name, new target (Windows), whether Wine's shell can start a shortcut of that shape at all.
# Wine 8 takes no path from a UNC shortcut, whatever it holds (a network-only LinkInfo, the
# VistaAndAbove IDList, the environment block, with PreferEnvironmentPath or without: each tried
# by hand, ShellExecute gets no file); its count is printed, not required.
SHAPES = [
    ("local", "C:\\Launch\\marker.exe", True),
    ("cjk", "C:\\起動する\\マーカー.exe", True),
    ("accented", "C:\\Données\\Café\\résumé.exe", True),
    ("long", None, True),  # a 259-byte path, made below
    ("mapped", "M:\\Launch\\marker.exe", True),
    ("unc", "\\\\FILESRV\\Public\\Launch\\marker.exe", False),
]


def long_target():
    head = "C:\\Long\\"
    name = "\\marker.exe"
    room = 259 - len(head) - len(name)
    parts, left = [], room
    while left > 0:
        n = min(40, left)
        if left - n == 1:  # no component of one separator alone
            n -= 1
        parts.append("d" * (n - 1) if left - n > 0 else "d" * n)
        left -= n
    t = head + "\\".join(parts) + name
    while len(t.encode()) > 259:
        parts[-1] = parts[-1][:-1]
        t = head + "\\".join(parts) + name
    return t


def host_path(prefix, win):
    if win.startswith("\\\\"):
        rest = win[2:].split("\\")
        return os.path.join(prefix, "dosdevices", "unc", *rest)
    return os.path.join(prefix, "dosdevices", win[0].lower() + ":", *win[3:].split("\\"))


def run(cmd, **kw):
    # Wine writes its messages in the prefix's code page: read as bytes, kept as UTF-8 text only
    # for pathmend-cli's own output.
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    r.stdout = r.stdout.decode("utf-8", "replace")
    return r


def corpus(fixtures, cli, prefix, count):
    """Corpus shortcuts whose target is a drive path, staged in C:\\links\\all and listed once:
    (file, old target) pairs, in a fixed order spread over the whole corpus."""
    found = []
    for root, _, files in os.walk(fixtures):
        found += [os.path.join(root, f) for f in files if f.lower().endswith((".lnk", ".lnk.test"))]
    found.sort()
    step = max(1, len(found) // (count * 3))
    stage = host_path(prefix, "C:\\links\\all")
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)
    for i, src in enumerate(found[::step]):
        shutil.copy(src, os.path.join(stage, "%04d.lnk" % i))
    out = []
    for line in run([cli, "list", "--json", "C:\\links\\all"]).stdout.splitlines():
        e = json.loads(line)
        t = e.get("target", "")
        if len(t) > 3 and t[1] == ":" and t[2] == "\\":
            out.append((os.path.join(stage, e["shortcut"]), t))
    return out[:count]


def main():
    cli, marker, fixtures = sys.argv[1:4]
    per_shape = int(sys.argv[sys.argv.index("--per-shape") + 1]) if "--per-shape" in sys.argv else 10
    expect_all = "--expect-all" in sys.argv
    only = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv else None
    prefix = os.environ["WINEPREFIX"]
    dosdevices = os.path.join(prefix, "dosdevices")
    public = os.path.join(prefix, "srv-public")
    os.makedirs(os.path.join(dosdevices, "unc", "FILESRV"), exist_ok=True)
    os.makedirs(public, exist_ok=True)
    for link, to in ((os.path.join(dosdevices, "unc", "FILESRV", "Public"), public),
                     (os.path.join(dosdevices, "m:"), "unc/FILESRV/Public")):
        if not os.path.lexists(link):
            os.symlink(to, link)

    candidates = corpus(fixtures, cli, prefix, per_shape)
    if not candidates:
        print("no corpus shortcut with a drive target under " + fixtures)
        return 1
    failures = []
    for shape, target, opens in SHAPES:
        if only and shape != only:
            continue
        target = target or long_target()
        exe = host_path(prefix, target)
        os.makedirs(os.path.dirname(exe), exist_ok=True)
        shutil.copy(marker, exe)
        folder_win = "C:\\links\\" + shape
        folder = host_path(prefix, folder_win)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        made, sources = [], {}
        # A shape Wine cannot start is only counted, on two shortcuts: each failure waits out
        # the message box Wine shows for it.
        wanted = per_shape if opens else min(2, per_shape)
        for src, old in candidates:
            if len(made) == wanted:
                break
            name = "%03d.lnk" % len(made)
            dst = os.path.join(folder, name)
            shutil.copy(src, dst)
            os.chmod(dst, 0o644)
            r = run([cli, "fix", "--json", "--whole-names", "--before", old, "--after", target, folder_win])
            if '"changed":1,' in r.stdout:
                made.append(name)
                sources[name] = src
            else:
                os.remove(dst)
        started = 0
        ran = exe + ".ran"
        for name in made:
            if os.path.exists(ran):
                os.remove(ran)
            try:
                run(["wine", "start", "/wait", folder_win + "\\" + name], timeout=60 if opens else 15)
            except subprocess.TimeoutExpired:
                pass
            deadline = time.time() + 10
            while time.time() < deadline and not os.path.exists(ran):
                time.sleep(0.1)
            if os.path.exists(ran):
                started += 1
            elif opens:
                failures.append(shape + " " + name + " (" + os.path.basename(sources[name]) + ")")
        print("%-9s %3d retargeted %3d started" % (shape, len(made), started), flush=True)
        if expect_all and opens and (not made or started != len(made)):
            failures.append(shape)
    if expect_all and failures:
        print("not started: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
