#!/usr/bin/env python3
"""Printer simulator: plays one or more printers on loopback addresses.

Each printer answers the UDP queries "<QZ><FETHQ><SRNUM>", "<QZ><FETHQ><MATRF>"
and "<QZ><FETHQ><FREES>" from its own address (127.0.0.2, 127.0.0.3 ...) and can
serve its FTP area from a folder. Queries arrive either as broadcasts to
127.255.255.255 or addressed to the printer.

Usage: printersim.py CONFIG.json   (or "-" to read the configuration from stdin)

Configuration:
{
  "udp_port": 0,              # 0: a free port (the same for every printer)
  "ftp_port": 0,              # 0: a free port (the same for every printer)
  "user": "Vornel",           # FTP login of every printer ...
  "password": "VuviDova",
  "printers": [
    {
      "address": "127.0.0.2",
      "serial": "01010100",     # SRNUM value
      "matrf": "99MEY012345",   # MATRF value
      "frees": "8388608",       # FREES value (text, sent as it is)
      "silent": ["FREES"],      # items never answered ("*" for all)
      "answer_from": "127.0.0.9",  # answers come from this address instead
      "answers_per_query": 1,   # answers sent for each query datagram received
      "delay_ms": 0,            # answers leave so long after the query
      "mode": {"SRNUM": "lower"},  # how an item is answered:
                                # "normal", "lower" (head in lower case),
                                # "short" (length field larger than the value),
                                # "oversized" (a 2000-byte datagram),
                                # "garbage" (not an answer at all)
      "length": {"SRNUM": "xx"},  # the length field's text instead of the real one
      "ftp_root": "/path",      # the FTP area (no FTP when missing)
      "user": "...", "password": "...",  # this printer's own login
      "drop_after": 100000      # FTP downloads break after so many bytes
    }
  ]
}

Once every socket listens it prints one line and flushes it:
  READY {"udp_port": N, "ftp_port": M}
and serves until it gets SIGTERM or SIGINT.
"""
import json
import logging
import select
import signal
import socket
import sys
import threading

from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

from ftpserve import exit_with_parent, make_ftp_handler

BROADCAST = "127.255.255.255"
ITEMS = ("SRNUM", "MATRF", "FREES")


def answer_text(item, value, mode, length_field):
    head = "<QZ><FETHA><%s>" % item
    if mode == "lower":
        head = head.lower()
    length = "%02d" % len(value) if length_field is None else length_field
    if mode == "short":
        length = "%02d" % (len(value) + 5) if length_field is None else length_field
    # Offsets: head 0-17, "<" at 18, length at 19-20, "><" at 21-22, value at 23.
    text = head + "<" + length + "><" + value + ">"
    if mode == "oversized":
        text += "#" * (2000 - len(text))
    if mode == "garbage":
        text = "NOT AN ANSWER " + item
    return text.encode("latin-1")


class Printer:
    def __init__(self, cfg, udp_port):
        self.cfg = cfg
        self.address = cfg["address"]
        self.values = {
            "SRNUM": str(cfg.get("serial", "")),
            "MATRF": str(cfg.get("matrf", "")),
            "FREES": str(cfg.get("frees", "")),
        }
        self.silent = set(cfg.get("silent", []))
        self.mode = cfg.get("mode", {})
        self.length = cfg.get("length", {})
        self.repeat = int(cfg.get("answers_per_query", 1))
        self.delay = float(cfg.get("delay_ms", 0)) / 1000.0
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((self.address, udp_port))
        self.reply_sock = self.sock
        if cfg.get("answer_from"):
            self.reply_sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            self.reply_sock.bind((cfg["answer_from"], 0))

    def answer(self, data, sender):
        try:
            text = data.decode("latin-1")
        except UnicodeDecodeError:
            return
        if len(text) != 18 or not text.startswith("<QZ><FETHQ><") or text[17] != ">":
            return
        item = text[12:17]
        if item not in ITEMS or item in self.silent or "*" in self.silent:
            return
        reply = answer_text(item, self.values[item], self.mode.get(item, "normal"),
                            self.length.get(item))
        def send():
            for _ in range(self.repeat):
                self.reply_sock.sendto(reply, sender)
        if self.delay > 0:
            threading.Timer(self.delay, send).start()
        else:
            send()


def main():
    exit_with_parent()
    logging.basicConfig(level=logging.ERROR)
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    if sys.argv[1] == "-":
        cfg = json.load(sys.stdin)
    else:
        with open(sys.argv[1], encoding="utf-8") as f:
            cfg = json.load(f)

    # UDP: one socket for the broadcasts, one per printer for queries sent to it.
    bsock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    bsock.bind((BROADCAST, int(cfg.get("udp_port", 0))))
    udp_port = bsock.getsockname()[1]
    printers = [Printer(p, udp_port) for p in cfg.get("printers", [])]

    # FTP: one server per printer with an FTP area, all in one I/O loop.
    ioloop = IOLoop()
    ftp_port = int(cfg.get("ftp_port", 0))
    servers = []
    for p in cfg.get("printers", []):
        if not p.get("ftp_root"):
            continue
        handler = make_ftp_handler(p.get("user", cfg.get("user", "Vornel")),
                                   p.get("password", cfg.get("password", "VuviDova")),
                                   p["ftp_root"], p.get("drop_after"),
                                   banner="printer FTP area ready")
        server = FTPServer((p["address"], ftp_port), handler, ioloop=ioloop)
        ftp_port = server.address[1]
        servers.append(server)
    if servers:
        threading.Thread(target=ioloop.loop, kwargs={"timeout": 0.05}, daemon=True).start()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    signal.signal(signal.SIGINT, lambda *a: stop.set())

    print("READY " + json.dumps({"udp_port": udp_port, "ftp_port": ftp_port if servers else 0}),
          flush=True)

    socks = [bsock] + [p.sock for p in printers]
    while not stop.is_set():
        readable, _, _ = select.select(socks, [], [], 0.1)
        for s in readable:
            try:
                data, sender = s.recvfrom(4096)
            except OSError:
                continue
            targets = printers if s is bsock else [p for p in printers if p.sock is s]
            for p in targets:
                p.answer(data, sender)
    return 0


if __name__ == "__main__":
    sys.exit(main())
