#!/usr/bin/env python3
"""Mutation testing of the sources: how many small faults the tests catch.

Usage: scripts/mutants.py [--count N] [--seed S] [--tests REGEX] [--build-type T] FILE...

Copies the committed tree (git archive HEAD) into a fresh folder under
$TMPDIR, builds it once, then for each of N mutants picked at random (with
the seed) from the FILEs changes one operator or number in that copy, builds,
runs the tests whose names match REGEX (ctest -R; all when not given) and
puts the file back. A mutant whose build fails is not counted. The tree the
script is started in is only read.

Mutations: < and <=, > and >= swapped; == and != swapped; && and || swapped;
a decimal literal n becomes n + 1; true and false swapped. Comments, strings,
character literals, preprocessor lines and static_asserts are left alone.

Prints each mutant (file:line, the change, killed or survived) and the totals;
exits 0 whatever the score.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

OPERATORS = [
    (re.compile(r"(?<![<>=!&|+\-*/%^])<=(?![=>])"), "<"),
    (re.compile(r"(?<![<>=!&|+\-*/%^])>=(?!=)"), ">"),
    (re.compile(r"(?<![<>=!\-])<(?![<=])(?=\s)"), "<="),  # a comparison, not a template
    (re.compile(r"(?<![<>=!\-])>(?![>=])(?=\s)(?<=\s>)"), ">="),
    (re.compile(r"(?<![=!<>])==(?!=)"), "!="),
    (re.compile(r"!=(?!=)"), "=="),
    (re.compile(r"&&"), "||"),
    (re.compile(r"\|\|"), "&&"),
    (re.compile(r"\btrue\b"), "false"),
    (re.compile(r"\bfalse\b"), "true"),
]
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.'])")


def code_spans(line):
    """The parts of a line outside strings, character literals and comments."""
    spans, start, i, n = [], 0, 0, len(line)
    while i < n:
        c = line[i]
        if line.startswith("//", i):
            break
        if c in "\"'":
            spans.append((start, i))
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            i = start = j + 1
            continue
        i += 1
    spans.append((start, min(i, n)))
    return spans


def candidates(path, text):
    found = []
    in_block_comment = False
    for nr, line in enumerate(text.split("\n"), 1):
        stripped = line.strip()
        if in_block_comment:
            if "*/" in line:
                in_block_comment = False
            continue
        if stripped.startswith("/*"):
            in_block_comment = "*/" not in stripped
            continue
        if stripped.startswith("#") or "static_assert" in line or "#include" in line:
            continue
        for a, b in code_spans(line):
            part = line[a:b]
            for rx, repl in OPERATORS:
                for m in rx.finditer(part):
                    found.append((nr, a + m.start(), a + m.end(), repl))
            for m in NUMBER.finditer(part):
                found.append((nr, a + m.start(), a + m.end(), str(int(m.group(1)) + 1)))
    return found


def run(cmd, cwd, timeout):
    try:
        return subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return -1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--count", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tests", default="")
    ap.add_argument("--build-type", default="Release")
    ap.add_argument("--keep", action="store_true", help="leave the copy behind")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()

    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                          check=True).stdout.strip()
    work = tempfile.mkdtemp(prefix="vxc-mutants-")
    try:
        archive = subprocess.Popen(["git", "archive", "HEAD"], cwd=root, stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", work], stdin=archive.stdout, check=True)
        archive.wait()
        build = os.path.join(work, "build")
        jobs = str(os.cpu_count() or 2)
        if run(["cmake", "-S", work, "-B", build, "-DCMAKE_BUILD_TYPE=" + args.build_type, "-DBUILD_TESTING=ON"],
               work, 600) != 0 or run(["cmake", "--build", build, "-j", jobs], work, 3600) != 0:
            sys.exit("mutants: the unchanged tree does not build")
        ctest = ["ctest", "--test-dir", build, "-j", jobs, "--timeout", "300", "--stop-on-failure"]
        if args.tests:
            ctest += ["-R", args.tests]
        if run(ctest, work, 3600) != 0:
            sys.exit("mutants: the tests fail on the unchanged tree")

        pool = []
        for f in args.files:
            with open(os.path.join(work, f), encoding="utf-8", errors="surrogateescape") as h:
                text = h.read()
            pool += [(f, c) for c in candidates(f, text)]
        rng = random.Random(args.seed)
        rng.shuffle(pool)
        killed = survived = stillborn = 0
        for f, (nr, a, b, repl) in pool:
            if killed + survived >= args.count:
                break
            path = os.path.join(work, f)
            with open(path, encoding="utf-8", errors="surrogateescape") as h:
                original = h.read()
            lines = original.split("\n")
            line = lines[nr - 1]
            lines[nr - 1] = line[:a] + repl + line[b:]
            change = "%s:%d: '%s' -> '%s'" % (f, nr, line[a:b], repl)
            try:
                with open(path, "w", encoding="utf-8", errors="surrogateescape") as h:
                    h.write("\n".join(lines))
                if run(["cmake", "--build", build, "-j", jobs], work, 1800) != 0:
                    stillborn += 1
                    continue
                if run(ctest, work, 3600) != 0:
                    killed += 1
                    print("killed    " + change, flush=True)
                else:
                    survived += 1
                    print("SURVIVED  " + change + "    | " + line.strip(), flush=True)
            finally:
                with open(path, "w", encoding="utf-8", errors="surrogateescape") as h:
                    h.write(original)
        total = killed + survived
        print("%d of %d mutants killed (%d did not build); seed %d, files: %s" %
              (killed, total, stillborn, args.seed, " ".join(args.files)))
    finally:
        if args.keep:
            print("mutants: the copy is in " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
