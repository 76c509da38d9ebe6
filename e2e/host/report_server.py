#!/usr/bin/env python3
"""Loopback stand-in for a back end during the host check: answers CORS for the app's origin,
sets a session-style cookie and records what the page reports.

    report_server.py <port> <report-dir>

Port 0 takes a free one; the port listened on is written to <report-dir>/port once it listens.
Each POST /report is written to <report-dir>/report-<n>.json; every request is logged to
<report-dir>/requests.log as "METHOD PATH origin=... cookie=yes|no".
"""
import http.server
import json
import os
import secrets
import sys

ORIGIN = "tidewell://localhost"
PORT = int(sys.argv[1])
OUT = sys.argv[2]
COOKIE = "tw_check"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def cookie(self):
        for part in self.headers.get("Cookie", "").split(";"):
            name, _, value = part.strip().partition("=")
            if name == COOKIE:
                return value
        return None

    def record(self):
        with open(os.path.join(OUT, "requests.log"), "a") as log:
            log.write(f"{self.command} {self.path} origin={self.headers.get('Origin')} "
                      f"cookie={'yes' if self.cookie() else 'no'}\n")

    def cors(self):
        if self.headers.get("Origin") == ORIGIN:
            self.send_header("Access-Control-Allow-Origin", ORIGIN)
            self.send_header("Access-Control-Allow-Credentials", "true")
        self.send_header("Vary", "Origin")

    def answer(self, status, body, extra=()):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.cors()
        for k, v in extra:
            self.send_header(k, v)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_OPTIONS(self):
        self.record()
        self.send_response(204)
        self.cors()
        self.send_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS")
        self.send_header("Access-Control-Allow-Headers", self.headers.get("Access-Control-Request-Headers", ""))
        self.send_header("Access-Control-Max-Age", "600")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.record()
        if self.path == "/whoami":
            self.answer(200, {"cookie": self.cookie()})
        else:
            self.answer(404, {})

    def do_POST(self):
        self.record()
        body = self.rfile.read(int(self.headers.get("Content-Length", "0") or 0))
        if self.path == "/login":
            value = secrets.token_hex(16)
            self.answer(200, {}, [("Set-Cookie", f"{COOKIE}={value}; Path=/; HttpOnly; SameSite=Lax; Max-Age=3600")])
        elif self.path == "/report":
            n = len([f for f in os.listdir(OUT) if f.startswith("report-")]) + 1
            tmp = os.path.join(OUT, f".report-{n}.tmp")
            with open(tmp, "wb") as f:
                f.write(body)
            os.rename(tmp, os.path.join(OUT, f"report-{n}.json"))
            self.answer(200, {})
        else:
            self.answer(404, {})


server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
with open(os.path.join(OUT, ".port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(OUT, ".port.tmp"), os.path.join(OUT, "port"))
server.serve_forever()
