"""Checks a printed PDF: page count, page size in millimetres (within 0.5 mm), title, and the
Code 128 of each page read back with zbarimg.

usage: pdfcheck.py <pdf> [--pages N] [--size WxH | --width W] [--title T] [--codes C1,C2,...]
"""
import argparse
import re
import subprocess
import sys
import tempfile

MM = 72 / 25.4
TOL = 0.5

a = argparse.ArgumentParser()
a.add_argument("pdf")
a.add_argument("--pages", type=int)
a.add_argument("--size")
a.add_argument("--width", type=float)
a.add_argument("--title")
a.add_argument("--codes")
o = a.parse_args()

info = subprocess.run(["pdfinfo", "-f", "1", "-l", "9999", o.pdf], capture_output=True, text=True)
if info.returncode != 0:
    sys.exit(f"{o.pdf}: not a PDF pdfinfo can read: {info.stderr.strip()}")
sizes = [(float(w) / MM, float(h) / MM)
         for w, h in re.findall(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", info.stdout, re.M)]
title = (re.search(r"^Title:\s*(.*)$", info.stdout, re.M) or [None, ""])[1].strip()
bad = []
if o.pages is not None and len(sizes) != o.pages:
    bad.append(f"{len(sizes)} pages, expected {o.pages}")
if o.size:
    w, h = (float(x) for x in o.size.split("x"))
    bad += [f"page {i + 1} is {pw:.2f}x{ph:.2f} mm, expected {o.size} mm" for i, (pw, ph) in enumerate(sizes)
            if abs(pw - w) > TOL or abs(ph - h) > TOL]
if o.width:
    bad += [f"page {i + 1} is {pw:.2f} mm wide, expected {o.width} mm" for i, (pw, _) in enumerate(sizes)
            if abs(pw - o.width) > TOL]
if o.title is not None and title != o.title:
    bad.append(f"title {title!r}, expected {o.title!r}")
if o.codes:
    expected = o.codes.split(",")
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(len(sizes)):
            subprocess.run(["pdftoppm", "-r", "600", "-gray", "-png", "-f", str(i + 1), "-l", str(i + 1),
                            o.pdf, f"{tmp}/p"], check=True)
            png = subprocess.run(["sh", "-c", f"ls {tmp}/p*.png"], capture_output=True, text=True).stdout.split()[0]
            read = subprocess.run(["zbarimg", "-q", "--raw", "-Sdisable", "-Scode128.enable", png],
                                  capture_output=True, text=True).stdout.split()
            subprocess.run(["rm", "-f", png])
            want = expected[i] if i < len(expected) else None
            if read != [want]:
                bad.append(f"page {i + 1}: barcode read {read}, expected [{want!r}]")
shown = ", ".join(f"{w:.1f}x{h:.1f}" for w, h in sizes)
print(f"    {o.pdf}: {len(sizes)} page(s) of {shown} mm, title {title!r}")
if bad:
    print("    " + "\n    ".join(bad), file=sys.stderr)
    sys.exit(1)
