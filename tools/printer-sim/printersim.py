#!/usr/bin/python3
"""Printer simulator: plays one or more printers on loopback addresses.

Each printer answers the UDP queries "<QZ><FETHQ><SRNUM>", "<QZ><FETHQ><MATRF>"
and "<QZ><FETHQ><FREES>" from its own address (127.0.0.2, 127.0.0.3 ...) and can
serve its FTP area from a folder. Queries arrive either as broadcasts to
127.255.255.255 or addressed to the printer.

Usage: printersim.py CONFIG.json   (or "-" to read the configuration from stdin)
       printersim.py --try FOLDER [--udp-port N] [--ftp-port N]

--try plays one printer for a person trying the programs: printer "DEMO-0001" of
model code 0101-0100 at 127.0.0.2 (UDP port 15021, FTP port 2121, the usual
login), its FTP area in FOLDER/printer, and its USB drive as the folder
FOLDER/usb, named in the drive table FOLDER/drives.txt. It prints how to start
a program against it.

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
      "drop_after": 100000,     # FTP downloads break after so many bytes
      "extra_listing": ["../x.bmp"]  # names every FTP listing adds as small files
    }
  ]
}

Once every socket listens it prints one line and flushes it:
  READY {"udp_port": N, "ftp_port": M}
and serves until it gets SIGTERM or SIGINT.
"""
import errno
import json
import logging
import os
import select
import signal
import socket
import sys
import threading

try:
    from pyftpdlib.ioloop import IOLoop
    from pyftpdlib.servers import FTPServer

    from ftpserve import exit_with_parent, make_ftp_handler
except ImportError as e:
    sys.exit("printersim: %s; it needs Debian's python3 with python3-pyftpdlib (scripts/setup)" % e)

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


def trial_config(args):
    """The configuration of --try, with the folders and the drive table made."""
    folder = os.path.abspath(args[0])
    ports = {"--udp-port": 15021, "--ftp-port": 2121}
    rest = args[1:]
    while rest:
        if len(rest) < 2 or rest[0] not in ports or not rest[1].isdigit():
            sys.exit("printersim: --try FOLDER [--udp-port N] [--ftp-port N]")
        ports[rest[0]] = int(rest[1])
        rest = rest[2:]
    for sub in ("printer/Database", "printer/Ftpdir", "usb/Database", "journal-printer/D",
                "journal-printer/E"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    drives = os.path.join(folder, "drives.txt")
    with open(drives, "w", encoding="utf-8") as f:
        f.write("F=%s;type=removable;serial=0101-0100;label=PRINTER;fs=FAT32\n"
                % os.path.join(folder, "usb"))
    cfg = {
        "udp_port": ports["--udp-port"],
        "ftp_port": ports["--ftp-port"],
        "printers": [{"address": "127.0.0.2", "serial": "01010100", "matrf": "DEMO-0001",
                      "frees": "8388608", "ftp_root": os.path.join(folder, "printer")},
                     # A printer whose journal (D:/Journal.db) and fiscal memory (E:/FiscMem.db)
                     # the journal viewer reads.
                     {"address": "127.0.0.3", "serial": "0A010100", "matrf": "DEMO-0002",
                      "frees": "8388608", "ftp_root": os.path.join(folder, "journal-printer")}],
    }
    return cfg, drives


def main():
    exit_with_parent()   # ends with the test or the shell that started it
    logging.basicConfig(level=logging.ERROR)
    trial = None
    if len(sys.argv) >= 3 and sys.argv[1] == "--try":
        cfg, trial = trial_config(sys.argv[2:])
    elif len(sys.argv) != 2 or sys.argv[1].startswith("--"):
        print(__doc__, file=sys.stderr)
        return 2
    else:
        if sys.argv[1] == "-":
            cfg = json.load(sys.stdin)
        else:
            with open(sys.argv[1], encoding="utf-8") as f:
                cfg = json.load(f)

    # Every printer answers on one UDP port and serves FTP on one port, each on its own
    # address. A free port asked of the system is free on the first address only: when another
    # address already has it (another test's data connection), everything starts again.
    udp_asked = int(cfg.get("udp_port", 0))
    ftp_asked = int(cfg.get("ftp_port", 0))
    for attempt in range(50):
        opened = []
        try:
            bsock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            opened.append(bsock)
            bsock.bind((BROADCAST, udp_asked))
            udp_port = bsock.getsockname()[1]
            printers = []
            for p in cfg.get("printers", []):
                printer = Printer(p, udp_port)
                printers.append(printer)
                opened += [printer.sock, printer.reply_sock]
        except OSError as e:
            for sock in opened:
                sock.close()
            if udp_asked == 0 and e.errno == errno.EADDRINUSE:
                continue
            sys.exit("printersim: cannot listen on UDP port %s: %s" % (udp_asked, e.strerror))

        # FTP: one server per printer with an FTP area, all in one I/O loop.
        ioloop = IOLoop()
        ftp_port = ftp_asked
        servers = []
        failed = None
        for p in cfg.get("printers", []):
            if not p.get("ftp_root"):
                continue
            handler = make_ftp_handler(p.get("user", cfg.get("user", "Vornel")),
                                       p.get("password", cfg.get("password", "VuviDova")),
                                       p["ftp_root"], p.get("drop_after"),
                                       banner="printer FTP area ready", volumes=True,
                                       extra_names=p.get("extra_listing"))
            try:
                server = FTPServer((p["address"], ftp_port), handler, ioloop=ioloop)
            except OSError as e:
                failed = e
                break
            ftp_port = server.address[1]
            servers.append(server)
        if failed is None:
            break
        for server in servers:
            server.close()
        ioloop.close()
        for sock in opened:
            sock.close()
        if not (ftp_asked == 0 and failed.errno == errno.EADDRINUSE):
            sys.exit("printersim: cannot listen on FTP port %s: %s" % (ftp_port, failed.strerror))
    else:
        sys.exit("printersim: no port free on every printer's address")
    if servers:
        threading.Thread(target=ioloop.loop, kwargs={"timeout": 0.05}, daemon=True).start()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    signal.signal(signal.SIGINT, lambda *a: stop.set())

    print("READY " + json.dumps({"udp_port": udp_port, "ftp_port": ftp_port if servers else 0}),
          flush=True)
    if trial:
        env = "VORNEL_SHOW_LOOPBACK=1 VORNEL_DRIVES=%s" % trial
        if udp_port != 15021:
            env += " VORNEL_UDP_PORT=%d" % udp_port
        env += " VORNEL_FTP_PORT=%d" % ftp_port
        print("Printer DEMO-0001 (model 0101-0100) answers at 127.0.0.2, its USB drive F: is %s.\n"
              "Start a program against it from another terminal, for example:\n"
              "  %s scripts/run HaldurXG\n"
              "Ctrl+C stops the simulator." % (os.path.join(os.path.dirname(trial), "usb"), env),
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
