#!/usr/bin/env python3
"""A loopback HTTP server for the tests: prints its port, serves fixed replies, ends on stdin EOF.

Every request's raw path is kept; /received returns them one per line.
"""
import json
import os
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
received = []
lock = threading.Lock()


def png(width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + bytes(rgba) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def giant_png():
    """A valid header claiming 10000 x 10000 pixels (400 MB decoded), over a few bytes of data."""
    good = png(1, 1, (0, 0, 0, 255))
    header = struct.pack(">IIBBBBB", 10000, 10000, 8, 6, 0, 0, 0)
    ihdr = b"IHDR" + header
    chunk = struct.pack(">I", len(header)) + ihdr + struct.pack(">I", zlib.crc32(ihdr) & 0xFFFFFFFF)
    return good[:8] + chunk + good[8 + len(chunk):]


def bomb_png():
    """A 1 x 1 picture whose data unpacks to 8 MB: a few kilobytes on the wire."""
    good = png(1, 1, (0, 0, 0, 255))
    data = zlib.compress(b"\x00" * (8 << 20), 9)
    idat = b"IDAT" + data
    chunk = struct.pack(">I", len(data)) + idat + struct.pack(">I", zlib.crc32(idat) & 0xFFFFFFFF)
    header_end = 8 + 25
    return good[:header_end] + chunk + b"\x00\x00\x00\x00IEND\xaeB`\x82"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def window8_bomb_png():
    """A 1 x 1 picture whose data unpacks to 1 GiB, its zlib header naming a window size zlib
    refuses (so a check that asks zlib counts nothing) while a decoder that skips the header
    inflates it all."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    # A full flush ends each mebibyte on a byte boundary with nothing carried over, so one piece
    # repeated is a valid stream.
    piece = packer.compress(b"\x00" * (1 << 20)) + packer.flush(zlib.Z_FULL_FLUSH)
    cmf = 0x88
    flg = next(f for f in range(256) if (cmf * 256 + f) % 31 == 0 and not f & 0x20)
    data = bytes([cmf, flg]) + piece * 1024 + b"\x03\x00" + b"\x00\x00\x00\x01"
    good = png(1, 1, (0, 0, 0, 255))
    return good[:33] + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def cgbi_png():
    """Apple's crushed variant: a CgBI chunk before the header."""
    good = png(1, 1, (0, 0, 0, 255))
    return good[:8] + chunk(b"CgBI", b"\x50\x00\x20\x02") + good[8:]


# Made when first asked for: they take a moment to pack.
LAZY = {
    "/bomb-window8.png": ("image/png", window8_bomb_png),
    "/square-1000.png": ("image/png", lambda: png(1000, 1000, (9, 9, 9, 255))),
    "/big-2048.png": ("image/png", lambda: png(2048, 2048, (0, 0, 0, 255))),
    "/sheet/deep": ("application/json", lambda: b"[" * 200000 + b"]" * 200000),
}
made = {}


SHEET_ROWS = [
    {"bundleIdentifier": "com.other.game", "MoreGamesLink": "https://other/a",
     "moreGamesImageLink": "https://other/a.png", "Version": "9.9"},
    {"bundleIdentifier": "com.sneakhouse.game", "MoreGamesLink": "https://x/1,https://x/2",
     "moreGamesImageLink": "IMG1,IMG2", "Version": 2.5},
    {"bundleIdentifier": "com.sneakhouse.game", "MoreGamesLink": "https://dup",
     "moreGamesImageLink": "https://dup.png", "Version": "7"},
]

FIXED = {
    "/text": (200, "text/plain", "hello from the loopback".encode()),
    "/image.png": (200, "image/png", png(3, 2, (255, 0, 0, 255))),
    "/image2.png": (200, "image/png", png(1, 1, (0, 255, 0, 255))),
    "/broken.png": (200, "image/png", b"\x89PNG\r\n\x1a\nthis is not an image"),
    "/image.jpg": (200, "image/jpeg", open(os.path.join(HERE, "tiny.jpg"), "rb").read()),
    "/giant.png": (200, "image/png", giant_png()),
    "/bomb.png": (200, "image/png", bomb_png()),
    # A chunk claiming a gigabyte, with ten bytes behind it.
    "/cut-short.png": (200, "image/png", png(1, 1, (0, 0, 0, 255))[:33] + struct.pack(">I", 1 << 30)
                       + b"IDAT" + b"\x00" * 10),
    # The same claim as the file's last eight bytes, without even the chunk's checksum behind it.
    "/cut-at-header.png": (200, "image/png", png(1, 1, (0, 0, 0, 255))[:33]
                           + struct.pack(">I", 1 << 30) + b"IDAT"),
    # A good picture with bytes after its end chunk, which no decoder reads.
    "/trailing.png": (200, "image/png", png(1, 1, (0, 0, 0, 255)) + struct.pack(">I", 1 << 30)
                      + b"IDAT" + b"\x00" * 10),
    "/missing": (404, "text/plain", b"not here"),
    "/sheet/refused": (200, "text/plain", b'"Incorrect Password."'),
    "/sheet/refused-bare": (200, "text/plain", b"Incorrect Password."),
    "/sheet/invalid": (200, "application/json", b'[{"bundleIdentifier": '),
    "/sheet/empty": (200, "application/json", b"[]"),
    "/sheet/not-utf8": (200, "application/json", b'[{"Version": "\xff\xfe"}]'),
    "/sheet/object": (200, "application/json", b'{"Version": "1"}'),
    # A 16-bit grey PNM header with no pixels behind it.
    "/pnm16.pnm": (200, "image/x-portable-graymap", b"P5 4096 4096 65535\n"),
    "/cgbi.png": (200, "image/png", cgbi_png()),
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, kind, body, headers=()):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with lock:
            received.append(self.path)
        path = self.path.split("?", 1)[0]
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        try:
            if path == "/received":
                with lock:
                    body = "\n".join(received).encode()
                self.reply(200, "text/plain", body)
            elif path in FIXED:
                self.reply(*FIXED[path])
            elif path in LAZY:
                with lock:
                    if path not in made:
                        made[path] = LAZY[path][1]()
                self.reply(200, LAZY[path][0], made[path])
            elif path == "/sheet/hostile-pictures":
                images = ["/pnm16.pnm", "/bomb-window8.png", "/cgbi.png", "/giant.png",
                          "/bomb.png", "/cut-short.png"]
                rows = [{"bundleIdentifier": "com.sneakhouse.game",
                         "MoreGamesLink": ",".join("https://games.example.com/g%d" % i
                                                   for i in range(len(images))),
                         "moreGamesImageLink": ",".join(base + p for p in images),
                         "Version": "1.0"}]
                self.reply(200, "application/json", json.dumps(rows).encode())
            elif path == "/sheet/many-pictures":
                # Forty games: 12 pictures of 1000 x 1000, four of 2048 x 2048, then small ones.
                images = (["/square-1000.png"] * 12 + ["/big-2048.png"] * 4
                          + ["/image.png"] * 24)
                links = ",".join("https://games.example.com/game%d" % i for i in range(40))
                rows = [{"bundleIdentifier": "com.sneakhouse.game", "MoreGamesLink": links,
                         "moreGamesImageLink": ",".join(base + p for p in images),
                         "Version": "1.0"}]
                self.reply(200, "application/json", json.dumps(rows).encode())
            elif path == "/sheet/good":
                rows = json.loads(json.dumps(SHEET_ROWS).replace("IMG", base + "/image"))
                rows[1]["moreGamesImageLink"] = base + "/image.png," + base + "/image2.png"
                self.reply(200, "application/json", json.dumps(rows).encode())
            elif path == "/sheet/gallery":
                # Three games, a doubled comma, a broken picture and one that takes its time.
                links = ("https://play.example.com/store/apps/details?id=com.studio.garden_escape,,"
                         "https://games.example.com/roof-runner/,https://games.example.com/CatNap")
                images = ",".join(base + p for p in ("/image.png", "", "/broken.png", "/image-slow.png"))
                rows = [{"bundleIdentifier": "com.sneakhouse.game", "MoreGamesLink": links,
                         "moreGamesImageLink": images, "Version": "1.0"}]
                self.reply(200, "application/json", json.dumps(rows).encode())
            elif path == "/image-slow.png":
                time.sleep(1.0)
                self.reply(200, "image/png", png(2, 2, (0, 0, 255, 255)))
            elif path == "/sheet/slow":
                time.sleep(float(self.headers.get("X-Delay", "2")))
                self.reply(200, "application/json", b"[]")
            elif path == "/redirect-loop":
                self.reply(302, "text/plain", b"", [("Location", "/redirect-loop")])
            elif path == "/redirect-once":
                self.reply(302, "text/plain", b"", [("Location", "/text")])
            elif path == "/huge":
                size = 64 << 20
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.end_headers()  # no length: the client learns the size only as it reads
                block = b"x" * 65536
                for _ in range(size // len(block)):
                    self.wfile.write(block)
                self.close_connection = True
            elif path == "/never-ends":
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                while True:
                    time.sleep(0.2)
            else:
                self.reply(404, "text/plain", b"unknown test path")
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # the test closes our stdin when it is done, or dies
    server.shutdown()


if __name__ == "__main__":
    main()
