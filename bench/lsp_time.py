#!/usr/bin/env python3
"""Times vxc-lsp's diagnostics on one screen file of a project.

Usage: lsp_time.py VXC_LSP PROJECT_DIR SCREEN_FILE [CHANGES]

Opens the screen file, then changes its unsaved text CHANGES times, a typo
("X=" written "Xx=") appearing and going again. Each time is taken from the
change sent to the reply of a request sent right after it: the server answers
in order, so by then it has published the diagnostics of every file the
change affects. Prints the median in seconds.
"""
import json
import os
import statistics
import subprocess
import sys
import time


def main():
    lsp, folder, name = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    changes = int(sys.argv[4]) if len(sys.argv) > 4 else 11
    proc = subprocess.Popen([lsp], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def send(message):
        body = json.dumps(message).encode()
        proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        proc.stdin.flush()

    def receive():
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            c = proc.stdout.read(1)
            if not c:
                sys.exit("lsp_time: the server ended early")
            head += c
        length = next(int(l.split(b":")[1]) for l in head.split(b"\r\n") if l.lower().startswith(b"content-length"))
        return json.loads(proc.stdout.read(length))

    def until_reply(id_):
        while receive().get("id") != id_:
            pass

    uri = "file://" + os.path.join(folder, name)
    with open(os.path.join(folder, name), encoding="latin-1") as f:
        text = f.read()
    send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"rootUri": "file://" + folder, "capabilities": {}}})
    until_reply(1)
    send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
          "params": {"textDocument": {"uri": uri, "languageId": "vxc", "version": 1, "text": text}}})
    times = []
    for version in range(2, changes + 2):
        changed = text.replace("X=", "Xx=", 1) if version % 2 == 0 else text
        start = time.perf_counter()
        send({"jsonrpc": "2.0", "method": "textDocument/didChange",
              "params": {"textDocument": {"uri": uri, "version": version}, "contentChanges": [{"text": changed}]}})
        send({"jsonrpc": "2.0", "id": 1000 + version, "method": "textDocument/documentSymbol",
              "params": {"textDocument": {"uri": uri}}})
        until_reply(1000 + version)
        times.append(time.perf_counter() - start)
    send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
    until_reply(2)
    send({"jsonrpc": "2.0", "method": "exit"})
    proc.wait(timeout=10)
    print("%.4f" % statistics.median(times))


if __name__ == "__main__":
    main()
