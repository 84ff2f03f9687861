#!/usr/bin/env python3
"""The Windows programs under Wine against the Linux build (`make test-windows`).

Every project -- each fixture of tests/fixtures, the demo and a generated
benchmark project -- is compiled by vxc and vxc.exe in two copies of its own,
checked by vxc-lint and read back by vxc-dump, and every output must be the
same bytes on both: the files the programs write (projekt.hex, projekt.pre,
adresy.h, kavon.bin, vxc-dump's exports), their standard output and error,
and their exit status. Then the cases only Windows has: a folder with Polish
letters given on the command line, outputs replaced by a rename over an
existing file, a read-only output, names that differ only in case, and two
compiles of one folder at once.

  tests/windows/run.py --linux build --windows build-windows [--bench-scale S]

Everything is written under one temporary folder, removed at the end; Wine's
prefix is kept in the Windows build folder (WINEPREFIX) unless --fresh-prefix
asks for a new one in the temporary folder.
"""
import argparse
import concurrent.futures
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
POLISH = "Kocioł 2"


class Failure(Exception):
    pass


class Runner:
    def __init__(self, linux, windows, prefix):
        self.linux = linux
        self.windows = windows
        self.wine = shutil.which("wine64") or "/usr/lib/wine/wine64"
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def run(self, system, tool, args, cwd):
        """(status, stdout, stderr) of `tool` run by the system's build in cwd,
        standard input at its end as a script gives it."""
        if system == "linux":
            cmd = [os.path.join(self.linux, tool)] + args
            env = None
        else:
            cmd = [self.wine, os.path.join(self.windows, tool + ".exe")] + args
            env = self.env
        p = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        return p.returncode, p.stdout, p.stderr


def files_of(folder):
    out = {}
    for base, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(base, n)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def same(what, linux, windows):
    if linux == windows:
        return
    if isinstance(linux, bytes):
        i = first_difference(linux, windows)
        raise Failure("%s differs at byte %d (Linux %d bytes, Windows %d): Linux %r, Windows %r"
                      % (what, i, len(linux), len(windows), linux[max(0, i - 20):i + 40],
                         windows[max(0, i - 20):i + 40]))
    raise Failure("%s differs: Linux %r, Windows %r" % (what, linux, windows))


def same_folders(what, a, b):
    fa, fb = files_of(a), files_of(b)
    same(what + ": the files", sorted(fa), sorted(fb))
    for name in sorted(fa):
        same("%s: %s" % (what, name), fa[name], fb[name])


def both(runner, tool, args, lin_cwd, win_cwd, what):
    """Runs tool on both systems; their status, output and error must match."""
    rl = runner.run("linux", tool, args, lin_cwd)
    rw = runner.run("windows", tool, args, win_cwd)
    same(what + ": exit status", rl[0], rw[0])
    same(what + ": standard output", rl[1], rw[1])
    same(what + ": standard error", rl[2], rw[2])
    return rl


def project_case(runner, work, name, source, full_dump):
    """One project in two copies: vxc (as started by hand: no arguments, the
    two ENTER prompts answered by the end of the input), vxc-lint, vxc-dump."""
    lin = os.path.join(work, "linux", name)
    win = os.path.join(work, "windows", name)
    shutil.copytree(source, lin)
    shutil.copytree(source, win)
    status = both(runner, "vxc", [], lin, win, name + ": vxc")[0]
    same_folders(name + ": after vxc", lin, win)
    both(runner, "vxc-lint", [], lin, win, name + ": vxc-lint")
    if full_dump:
        both(runner, "vxc-lint", ["--format=json"], lin, win, name + ": vxc-lint --format=json")
        both(runner, "vxc-lint", ["--format=sarif"], lin, win, name + ": vxc-lint --format=sarif")
    if status == 0:
        both(runner, "vxc-dump", [], lin, win, name + ": vxc-dump")
        both(runner, "vxc-dump", ["--memory", "--polls"], lin, win, name + ": vxc-dump --memory --polls")
        both(runner, "vxc-dump", ["--json"], lin, win, name + ": vxc-dump --json")
        if full_dump:
            both(runner, "vxc-dump", ["--hex", "projekt.hex", "--ihex", "out.hex", "--c-header", "out.h"], lin, win,
                 name + ": vxc-dump --ihex --c-header")
            both(runner, "vxc-dump", ["--project", "back"], lin, win, name + ": vxc-dump --project")
        same_folders(name + ": after vxc-dump", lin, win)
    return name


def polish_folder(runner, work):
    """A project folder whose name holds Polish letters, given on the command
    line as UTF-8, and the same folder as the current one."""
    demo = os.path.join(ROOT, "examples", "demo")
    for system in ("linux", "windows"):
        os.makedirs(os.path.join(work, "pl", system))
        shutil.copytree(demo, os.path.join(work, "pl", system, POLISH))
    lin, win = os.path.join(work, "pl", "linux"), os.path.join(work, "pl", "windows")
    same("Kocioł 2: vxc DIR", both(runner, "vxc", ["--batch", POLISH], lin, win, "Kocioł 2: vxc --batch DIR")[0], 0)
    # Files in a folder given on the command line are named after it with
    # the system's separator: "Kocioł 2/ekran0.txt" here, "Kocioł 2\ekran0.txt"
    # there, never the two mixed.
    rl = runner.run("linux", "vxc-lint", [POLISH], lin)
    rw = runner.run("windows", "vxc-lint", [POLISH], win)
    same("Kocioł 2: vxc-lint DIR: exit status", rl[0], rw[0])
    same("Kocioł 2: vxc-lint DIR: standard output", rl[1], rw[1])
    lin_prefix, win_prefix = (POLISH + "/").encode(), (POLISH + "\\").encode()
    if lin_prefix in rl[2] and (win_prefix not in rw[2] or lin_prefix in rw[2]):
        raise Failure("Kocioł 2: vxc-lint DIR names its files with another separator than \\: %r" % rw[2][:200])
    same("Kocioł 2: vxc-lint DIR: standard error", rl[2], rw[2].replace(win_prefix, lin_prefix))
    both(runner, "vxc-dump", ["--memory", POLISH], lin, win, "Kocioł 2: vxc-dump DIR")
    both(runner, "vxc-dump", ["--project", os.path.join(POLISH, "zwrot ąę"), POLISH], lin, win,
         "Kocioł 2: vxc-dump --project DIR")
    # Started in the folder itself, as by a double click.
    both(runner, "vxc", [], os.path.join(lin, POLISH), os.path.join(win, POLISH), "Kocioł 2: vxc in the folder")
    same_folders("Kocioł 2", lin, win)
    if not os.path.isfile(os.path.join(win, POLISH, "zwrot ąę", "projekt.txt")):
        raise Failure("Kocioł 2: vxc-dump --project wrote no project into 'zwrot ąę'")


def replacing(runner, work):
    """Outputs of an earlier run are replaced, and an older tool's
    projekt.bin is renamed over an existing projekt_bin.old: a rename over an
    existing file, which a plain rename on Windows refuses."""
    demo = os.path.join(ROOT, "examples", "demo")
    dirs = {}
    for system in ("linux", "windows"):
        d = dirs[system] = os.path.join(work, "replace", system)
        shutil.copytree(demo, d)
        for n in ("projekt.hex", "projekt.pre", "adresy.h", "kavon.bin"):
            with open(os.path.join(d, n), "wb") as f:
                f.write(b"an older output\n")
        with open(os.path.join(d, "projekt.bin"), "wb") as f:
            f.write(b"the older tool's image\n")
        with open(os.path.join(d, "projekt_bin.old"), "wb") as f:
            f.write(b"the image before that\n")
    status, out, _ = both(runner, "vxc", ["--batch"], dirs["linux"], dirs["windows"], "replace: vxc")
    same("replace: exit status", status, 0)
    if b"WARNING - nie udalo sie" in out:
        raise Failure("replace: projekt.bin was not renamed over projekt_bin.old")
    same_folders("replace", dirs["linux"], dirs["windows"])
    with open(os.path.join(dirs["windows"], "projekt_bin.old"), "rb") as f:
        same("replace: projekt_bin.old", f.read(), b"the older tool's image\n")
    # Once more over the outputs just written.
    both(runner, "vxc", ["--batch"], dirs["linux"], dirs["windows"], "replace: vxc again")
    same_folders("replace, again", dirs["linux"], dirs["windows"])


def read_only(runner, work):
    """A read-only projekt.hex is not replaced on Windows: the compile says
    so and fails, and the file stays as it was."""
    d = os.path.join(work, "readonly")
    shutil.copytree(os.path.join(ROOT, "examples", "demo"), d)
    hexfile = os.path.join(d, "projekt.hex")
    with open(hexfile, "wb") as f:
        f.write(b"kept\n")
    os.chmod(hexfile, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)  # Wine shows it as read-only
    status, out, _ = runner.run("windows", "vxc", ["--batch"], d)
    os.chmod(hexfile, stat.S_IRUSR | stat.S_IWUSR)
    same("read-only projekt.hex: exit status", status, 1)
    if b"ERROR - blad zapisu pliku projekt.hex: Permission denied" not in out:
        raise Failure("read-only projekt.hex: no failure reported: %r" % out[-600:])
    with open(hexfile, "rb") as f:
        same("read-only projekt.hex: its bytes", f.read(), b"kept\n")
    left = [n for n in os.listdir(d) if n.endswith(".tmp")]
    same("read-only projekt.hex: temporary files left", left, [])


def statuses(runner, work):
    """Exit statuses of wrong command lines, as on Linux."""
    d = os.path.join(work, "status")
    os.makedirs(d)
    with open(os.path.join(d, "plik.txt"), "wb") as f:
        f.write(b"x\n")
    for tool, args in (("vxc", ["--nope"]), ("vxc", ["brak"]), ("vxc", ["plik.txt"]), ("vxc", ["a", "b"]),
                       ("vxc", ["--version"]), ("vxc", ["--help"]), ("vxc-lint", ["--nope"]),
                       ("vxc-lint", ["brak"]), ("vxc-lint", ["--version"]), ("vxc-dump", ["brak"]),
                       ("vxc-dump", ["--nope"]), ("vxc-dump", ["--version"]), ("vxc-dump", [])):
        both(runner, tool, args, d, d, "%s %s" % (tool, " ".join(args)))


def letter_case(runner, work):
    """On Windows a name opens whatever its case: a picture named Lampa.BMP
    on the disk serves 'lampa' and is no unused file to vxc-lint."""
    d = os.path.join(work, "case")
    shutil.copytree(os.path.join(ROOT, "examples", "demo"), d)
    os.rename(os.path.join(d, "lampa.bmp"), os.path.join(d, "Lampa.BMP"))
    status, out, _ = runner.run("windows", "vxc", ["--batch"], d)
    same("Lampa.BMP: vxc exit status", status, 0)
    status, _, err = runner.run("windows", "vxc-lint", [], d)
    if b"Lampa.BMP" in err or b"lampa.bmp" in err:
        raise Failure("Lampa.BMP: vxc-lint reports the picture: %r" % err)


def together(runner, work, bench):
    """Two compiles of one folder started together: the second waits for the
    folder's lock, both succeed, and the outputs are the Linux ones."""
    lin = os.path.join(work, "together", "linux")
    win = os.path.join(work, "together", "windows")
    shutil.copytree(bench, lin)
    shutil.copytree(bench, win)
    same("together: Linux vxc", runner.run("linux", "vxc", ["--batch"], lin)[0], 0)
    cmd = [runner.wine, os.path.join(runner.windows, "vxc.exe"), "--batch"]
    runs = [subprocess.Popen(cmd, cwd=win, env=runner.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE) for _ in range(2)]
    for r in runs:
        _, err = r.communicate(timeout=600)
        same("together: exit status", r.returncode, 0)
        if err not in (b"", b"vxc: another compile of this folder is running; waiting\n"):
            raise Failure("together: standard error %r" % err)
    same_folders("together", lin, win)


def generated(args, work):
    gen = None
    for candidate in ("vxc_genproject", os.path.join("bench", "vxc_genproject")):
        if os.path.exists(os.path.join(args.linux, candidate)):
            gen = os.path.join(args.linux, candidate)
    if not gen:
        raise Failure("no vxc_genproject in %s: configure it with -DBUILD_TESTING=ON" % args.linux)
    out = os.path.join(work, "generated", "bench")
    cmd = [gen, out]
    if args.bench_scale != 1:
        cmd += ["--scale", str(args.bench_scale)]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linux", required=True, help="the Linux build folder")
    ap.add_argument("--windows", required=True, help="the Windows build folder")
    ap.add_argument("--bench-scale", type=float, default=1.0, help="size of the generated benchmark project")
    ap.add_argument("--fresh-prefix", action="store_true", help="a new Wine prefix in the temporary folder")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()
    args.linux = os.path.abspath(args.linux)
    args.windows = os.path.abspath(args.windows)

    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="vxc-windows-")
    prefix = os.path.join(work, "wine") if args.fresh_prefix else os.path.join(args.windows, "wine")
    runner = Runner(args.linux, args.windows, prefix)
    failures = []
    try:
        t = time.monotonic()
        runner.run("windows", "vxc", ["--version"], work)
        print("wine: prefix %s ready in %.1f s" % (prefix, time.monotonic() - t), flush=True)

        projects = [(n, os.path.join(ROOT, "tests", "fixtures", n), False)
                    for n in sorted(os.listdir(os.path.join(ROOT, "tests", "fixtures")))]
        projects.append(("demo", os.path.join(ROOT, "examples", "demo"), True))
        bench = generated(args, work)
        projects.append(("bench", bench, False))
        cases = [(lambda p=p: project_case(runner, work, *p)) for p in projects]
        cases += [(lambda f=f: (f(runner, work), f.__name__)[1])
                  for f in (polish_folder, replacing, read_only, statuses, letter_case)]
        cases.append(lambda: (together(runner, work, bench), "together")[1])
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(c) for c in cases]
            for fut in concurrent.futures.as_completed(futures):
                try:
                    print("ok   %s" % fut.result(), flush=True)
                except Failure as e:
                    failures.append(str(e))
                    print("FAIL %s" % e, flush=True)
        print("%d cases, %d failed, %.0f s" % (len(cases), len(failures), time.monotonic() - started))
    finally:
        for base, dirs, _ in os.walk(work):
            for n in dirs:
                os.chmod(os.path.join(base, n), 0o755)
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
