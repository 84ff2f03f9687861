#!/usr/bin/env python3
"""vxc-sim under load, for `make bench`: a project of 8 controllers whose
one screen polls 56 commands (6 numeric fields and the status register of
each controller, each its own command) is compiled by vxc and run by
`vxc-sim --simulate` on 127.0.0.1 for SECONDS while a client does what an
open page does, five times a second: sets a register through /memory (so
the values change and the picture is drawn again), reads /state and
/screen.png; an /events stream is held open all the while.

It reports vxc-sim's processor time (user and system, from /proc) over the
run, as a share of one core, its peak resident memory (VmHWM), and the
requests served. Simulated controllers only: the time libmodbus and the
network take against real devices is not in these figures.

    bench/sim_load.py VXC VXC_SIM WORK_DIR [SECONDS]
"""
import http.client
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import threading
import time


def write(path, text):
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def make_project(d):
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    write(os.path.join(d, "projekt.txt"),
          "ID=1\nNAZWA=Load\nWERSJA=1.0\nPASS1=1111\nPASS2=2222\nPASS3=3333\nKOLOR_TLO=0,0,0\n"
          "KOLOR_SYS=255,255,255\nEKRANY=1\nSTER=8\nCOM_DATA=8n1\nCOM_V=19200\n")
    for c in range(8):
        write(os.path.join(d, f"ster{c}.txt"),
              "SL_ADR=1\nSL_DFORMAT=u2\nSL_DADR=0\nSL_DSIZE=200\nSL_FADR=1000\nSL_FSIZE=64\nADR_STATUS=0\n"
              f"MAG=lan\nTOUT=500\nIP=127.0.0.1\n")
    blocks = []
    for c in range(8):
        for k in range(1, 7):
            name = f"V{c}_{k}"
            blocks.append(f"<{name}>\nTYP=VAR16\nNAZWA={name}\nX={8 + 78 * (k - 1)}\nY={8 + 38 * c}\n"
                          "ROWNAJ=do lewej\nMIN=-99\nMAX=999\nFORMAT=fx3\nFONT=16\nKOLOR=255,255,255\n"
                          f"AKCJA=brak\nSTER={c}\nADR={10 * k}\n</>\n")
    write(os.path.join(d, "ekran0.txt"), "".join(blocks))


def main():
    if len(sys.argv) not in (4, 5):
        print("usage: sim_load.py VXC VXC_SIM WORK_DIR [SECONDS]", file=sys.stderr)
        return 2
    vxc, sim, work = (os.path.abspath(a) for a in sys.argv[1:4])
    seconds = float(sys.argv[4]) if len(sys.argv) == 5 else 10.0
    project = os.path.join(work, "sim-load")
    make_project(project)
    r = subprocess.run([vxc], cwd=project, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        print(f"sim_load: the load project did not compile:\n{r.stdout[-2000:]}", file=sys.stderr)
        return 1
    dump = subprocess.run([os.path.join(os.path.dirname(sim), "vxc-dump"), "--json"], cwd=project,
                          capture_output=True, text=True, timeout=60)
    commands = len(json.loads(dump.stdout)["screens"][0]["commands"]) if dump.returncode == 0 else None

    proc = subprocess.Popen([sim, "--simulate", "--port", "0"], cwd=project, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    served = {"state": 0, "png": 0, "memory": 0, "events": 0}
    stop = threading.Event()
    try:
        ready, _, _ = select.select([proc.stdout], [], [], 20)
        line = proc.stdout.readline() if ready else ""
        at = line.find("http://127.0.0.1:")
        if at < 0:
            print(f"sim_load: vxc-sim did not start: {line!r}", file=sys.stderr)
            return 1
        port = int(line[at + len("http://127.0.0.1:"):].split("/")[0])

        def events():
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            c.request("GET", "/events")
            resp = c.getresponse()
            while not stop.is_set():
                try:
                    chunk = resp.fp.readline()
                except OSError:
                    break
                if not chunk:
                    break
                if chunk.startswith(b"data: "):
                    served["events"] += 1
            c.close()

        reader = threading.Thread(target=events, daemon=True)
        reader.start()

        def cpu():
            with open(f"/proc/{proc.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

        c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        headers = {"Content-Type": "application/json"}
        start_cpu, start = cpu(), time.monotonic()
        n = 0
        while time.monotonic() - start < seconds:
            tick = time.monotonic()
            body = json.dumps({"controller": n % 8, "address": 10 * (1 + n % 6), "value": n % 1000})
            for method, path, data, key in (("POST", "/memory", body, "memory"), ("GET", "/state", None, "state"),
                                            ("GET", "/screen.png?v=%d" % n, None, "png")):
                c.request(method, path, body=data, headers=headers if data else {})
                resp = c.getresponse()
                resp.read()
                if resp.status == 200:
                    served[key] += 1
            n += 1
            time.sleep(max(0.0, 0.2 - (time.monotonic() - tick)))
        elapsed, used = time.monotonic() - start, cpu() - start_cpu
        with open(f"/proc/{proc.pid}/status") as f:
            hwm = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
        c.close()
        stop.set()
        print(f"vxc-sim --simulate, 8 controllers, {commands} poll commands, {elapsed:.1f} s with a page's load "
              f"(5 value changes, states and pictures a second, one event stream):")
        print(f"  processor time {used:.2f} s = {100 * used / elapsed:.1f}% of one core; peak resident memory "
              f"{hwm / 1024:.1f} MB")
        print(f"  served {served['memory']} value changes, {served['state']} states, {served['png']} pictures, "
              f"{served['events']} events")
        return 0
    finally:
        stop.set()
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    sys.exit(main())
