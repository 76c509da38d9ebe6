#!/usr/bin/env python3
"""Rows of bench/server-attack that play an outsider holding sockets, or time a real login.

  outsider.py silent PORT PID SECONDS CONNECTIONS   new clients served while silent sockets
                                                   (reopened as they close) fill the server
  outsider.py slow PORT PID PATH READERS            RSS while READERS never read a picture
  outsider.py logins PORT COUNT XFF                 COUNT real logins: statuses and latency

CONNECTIONS = 0 or READERS = 0 is the control: the same measure with no attacker.
"""
import http.client
import json
import os
import resource
import selectors
import socket
import statistics
import sys
import time


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def raise_fds():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def connect(port, src, rcvbuf=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.bind((src, 0))
    s.setblocking(False)
    try:
        s.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    return s


def health_from(port, src, timeout=3.0):
    """Seconds for GET /api/health from a new connection of `src`, or None when not served."""
    t0 = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=timeout, source_address=(src, 0))
        s.sendall(b"GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        got = b""
        while b"\r\n\r\n" not in got:
            chunk = s.recv(4096)
            if not chunk:
                break
            got += chunk
        s.close()
        return time.monotonic() - t0 if got.startswith(b"HTTP/1.1 200") else None
    except OSError:
        return None


def silent(port, pid, seconds, connections):
    raise_fds()
    sel = selectors.DefaultSelector()
    sources = [f"127.0.0.{2 + i}" for i in range(20)]
    opened = 0

    def open_one(k):
        nonlocal opened
        s = connect(port, sources[k % len(sources)])
        sel.register(s, selectors.EVENT_READ, k)
        opened += 1

    for k in range(connections):
        open_one(k)
    served, tries, waits = 0, 0, []
    end = time.monotonic() + seconds
    next_try = time.monotonic() + 0.5
    while time.monotonic() < end:
        for key, _ in sel.select(timeout=0.05):
            s = key.fileobj
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if not data:  # closed by the server: the attacker opens another at once
                sel.unregister(s)
                s.close()
                open_one(key.data)
        if time.monotonic() >= next_try:
            tries += 1
            w = health_from(port, "127.0.1.1")
            if w is not None:
                served += 1
                waits.append(w)
            next_try = time.monotonic() + 0.25
    p50 = statistics.median(waits) * 1000 if waits else float("nan")
    worst = max(waits) * 1000 if waits else float("nan")
    print(f"{served}/{tries} {p50:.1f} {worst:.1f} {opened} {rss_kib(pid)}")
    for key in list(sel.get_map().values()):
        key.fileobj.close()


def slow(port, pid, path, readers):
    raise_fds()
    time.sleep(0.5)
    before = rss_kib(pid)
    socks = []
    for i in range(readers):
        s = connect(port, f"127.0.2.{1 + i % 50}", rcvbuf=4096)
        socks.append(s)
    for s in socks:
        s.setblocking(True)
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
    sel = selectors.DefaultSelector()
    for s in socks:
        sel.register(s, selectors.EVENT_READ)
    started, peak = set(), before
    end = time.monotonic() + 30
    while len(started) < len(socks) and time.monotonic() < end:
        for key, _ in sel.select(timeout=0.05):
            started.add(key.fileobj)
            sel.unregister(key.fileobj)
        peak = max(peak, rss_kib(pid))
    for _ in range(20):
        peak = max(peak, rss_kib(pid))
        time.sleep(0.1)
    # a reader that does read, meanwhile
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    c.request("GET", path)
    body = c.getresponse().read()
    took = (time.monotonic() - t0) * 1000
    print(f"{before} {peak} {len(started)} {len(body)} {took:.0f}")
    for s in socks:
        s.close()


def logins(port, count, xff):
    body = json.dumps({"codigoEmpresa": "DEMO", "username": "admin", "password": "bench-senha-1"})
    statuses, waits = {}, []
    for _ in range(count):
        t0 = time.monotonic()
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        c.request("POST", "/api/Auth/v1/login", body, {"Content-Type": "application/json", "X-Forwarded-For": xff})
        st = c.getresponse().status
        waits.append(time.monotonic() - t0)
        statuses[st] = statuses.get(st, 0) + 1
        c.close()
        time.sleep(0.2)
    ok = statuses.get(200, 0)
    busy = statuses.get(503, 0)
    print(f"{ok}/{count} {busy} {statistics.median(waits) * 1000:.0f} {max(waits) * 1000:.0f}")


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "silent":
        silent(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), int(sys.argv[5]))
    elif cmd == "slow":
        slow(int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5]))
    elif cmd == "logins":
        logins(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
