#!/usr/bin/python3
"""Printer simulator: plays one or more printers on loopback addresses.

Each printer answers the UDP queries "<QZ><FETHQ><SRNUM>", "<QZ><FETHQ><MATRF>"
and "<QZ><FETHQ><FREES>" from its own address (127.0.0.2, 127.0.0.3 ...) and can
serve its FTP area from a folder. Queries arrive either as broadcasts to
127.255.255.255 or addressed to the printer.

Usage: printersim.py CONFIG.json   (or "-" to read the configuration from stdin)
       printersim.py --try FOLDER [--udp-port N] [--ftp-port N] [--rows N]
                     [--database FILE] [--commands FILE] [--journal-gen PROGRAM]

--try plays the printers of a person trying the programs (UDP port 15021, FTP
port 2121, the usual login):
- "DEMO-0001", model code 1001-0100, at 127.0.0.2: its storage is the folder
  FOLDER/printer, served over FTP and seen as its USB drive F: through the drive
  table FOLDER/drives.txt. It starts with a printer database (Database/Register.db,
  a copy of the editor's default database), the keyboard designer's command list
  (Database/Command.db), a journal (D/Journal.db) and a fiscal memory (E/FiscMem.db);
  a database put into Ftpdir/ is checked and then replaces the printer's own, as
  the printer does.
- "DEMO-0002", model code 0A01-0100, at 127.0.0.3: a second printer, only for the
  journal viewer, with its journal and fiscal memory in FOLDER/journal-printer.
- an update server for the launcher's update check at 127.0.0.4, on the same FTP
  port, with the launcher's usual account: its area FOLDER/update-server holds
  Update/DatabaseVersioni.db, a versions database offering the editor a version
  (2.1) newer than the one the set's install step records (2.0).
Journals and fiscal memories are generated with --rows rows each (default 2000).
Files already in FOLDER are kept. The default database, command list and journal
generator are taken from the build folder ($VORNEL_BUILD_DIR, else build/ at the
top of the repository) unless given. It prints how to start a program against it.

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
      "extra_listing": ["../x.bmp"],  # names every FTP listing adds as small files
      "takes_databases": true   # Ftpdir/Register.db and Ftpdir/Keyboard.db, once put,
                                # replace Database/ (after the check) as a printer does
    }
  ],
  "servers": [                  # FTP areas that are no printer (no UDP answers)
    {"address": "127.0.0.4", "ftp_root": "/path", "user": "...", "password": "..."}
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
import shlex
import signal
import shutil
import socket
import sqlite3
import subprocess
import sys
import threading
import urllib.request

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


TAKEN = ("Register.db", "Keyboard.db")
PORT_HINT = ("\n(another simulator may be running: stop it, or give other ports with --udp-port N "
             "and --ftp-port N; the line printed at the start then names them)")


def sound_database(path):
    """The printer's check of a database it is given: an SQLite file that passes its
    integrity check and holds tables."""
    try:
        uri = "file:%s?mode=ro" % urllib.request.pathname2url(os.path.abspath(path))
        con = sqlite3.connect(uri, uri=True)
        try:
            ok = con.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
            tables = con.execute("select count(*) from sqlite_master where type = 'table'").fetchone()[0]
        finally:
            con.close()
        return ok and tables > 0
    except sqlite3.Error:
        return False


def take_database(root, path):
    """A file put into the printer's Ftpdir: a database the printer knows replaces its own
    file in Database once it passes the check; one that fails is dropped."""
    folder, name = os.path.split(os.path.abspath(path))
    if folder != os.path.join(os.path.abspath(root), "Ftpdir") or name not in TAKEN:
        return
    if sound_database(path):
        os.replace(path, os.path.join(root, "Database", name))
        print("printer took %s" % name, flush=True)
    else:
        os.remove(path)
        print("printer refused %s: not a sound database" % name, flush=True)


# The update server of --try: its address, the launcher's usual account (the one the set's
# install step writes), and the versions database it offers. The install step records the
# editor as version 2.0 and the other programs as 1.0, so the editor's row is the update.
UPDATE_ADDRESS = "127.0.0.4"
UPDATE_USER = "gravik"
UPDATE_PASSWORD = "Harbor5318"
UPDATE_VERSIONS = (("HaldurXG", "Program ver", "2.1", ""),
                   ("Murvant", "Program ver", "1.0", ""),
                   ("Plankor", "Program ver", "1.0", ""))


def make_versions_database(target):
    """The versions database of the update server: table Versioni, every value text."""
    partial = target + ".part"
    if os.path.exists(partial):
        os.remove(partial)
    con = sqlite3.connect(partial)
    try:
        con.execute("create table Versioni (Nome text, ChiaveClient text, Versione text, "
                    "CondizioneInvisibilita text)")
        con.executemany("insert into Versioni values (?, ?, ?, ?)", UPDATE_VERSIONS)
        con.commit()
    finally:
        con.close()
    os.replace(partial, target)


TRY_USAGE = ("printersim: --try FOLDER [--udp-port N] [--ftp-port N] [--rows N] [--database FILE] "
             "[--commands FILE] [--journal-gen PROGRAM]")


def trial_config(args):
    """The configuration of --try, with the folders, their files and the drive table made."""
    folder = os.path.abspath(args[0])
    build = os.environ.get("VORNEL_BUILD_DIR") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
    opts = {"--udp-port": "15021", "--ftp-port": "2121", "--rows": "2000",
            "--database": os.path.join(build, "HaldurXG", "DefaultProject", "default.db"),
            "--commands": os.path.join(build, "Plankor", "DefaultCommands", "Comandi_Standard.db"),
            "--journal-gen": os.path.join(build, "tools", "journal-gen", "journal-gen")}
    numeric = ("--udp-port", "--ftp-port", "--rows")
    rest = args[1:]
    while rest:
        if len(rest) < 2 or rest[0] not in opts or (rest[0] in numeric and not rest[1].isdigit()):
            sys.exit(TRY_USAGE)
        opts[rest[0]] = rest[1]
        rest = rest[2:]
    printer = os.path.join(folder, "printer")
    journal = os.path.join(folder, "journal-printer")
    for sub in ("Database", "Ftpdir", "D", "E"):
        os.makedirs(os.path.join(printer, sub), exist_ok=True)
    for sub in ("D", "E"):
        os.makedirs(os.path.join(journal, sub), exist_ok=True)
    update = os.path.join(folder, "update-server")
    os.makedirs(os.path.join(update, "Update"), exist_ok=True)

    def provide(target, make, what):
        if os.path.exists(target):
            return
        try:
            make(target)
        except (OSError, subprocess.CalledProcessError) as e:
            sys.exit("printersim: cannot make %s (%s); build the set first (scripts/build --target "
                     "vornel_try) or name the file: %s" % (target, e, what))

    copy = lambda source: (lambda target: shutil.copyfile(source, target))
    provide(os.path.join(printer, "Database", "Register.db"), copy(opts["--database"]), "--database FILE")
    provide(os.path.join(printer, "Database", "Command.db"), copy(opts["--commands"]), "--commands FILE")
    versions = os.path.join(update, "Update", "DatabaseVersioni.db")
    if not os.path.exists(versions):
        make_versions_database(versions)
    for root, (kind, sub, name) in ((root, volume) for root in (printer, journal)
                                    for volume in (("journal", "D", "Journal.db"), ("fiscal", "E", "FiscMem.db"))):
        provide(os.path.join(root, sub, name),
                lambda target, kind=kind: subprocess.run(
                    [opts["--journal-gen"], kind, target, opts["--rows"]], check=True),
                "--journal-gen PROGRAM")

    drives = os.path.join(folder, "drives.txt")
    with open(drives, "w", encoding="utf-8") as f:
        f.write("F=%s;type=removable;serial=1001-0100;label=PRINTER;fs=FAT32\n" % printer)
    cfg = {
        "udp_port": int(opts["--udp-port"]),
        "ftp_port": int(opts["--ftp-port"]),
        "printers": [{"address": "127.0.0.2", "serial": "10010100", "matrf": "DEMO-0001",
                      "frees": "8388608", "ftp_root": printer, "takes_databases": True},
                     # A printer whose journal (D:/Journal.db) and fiscal memory (E:/FiscMem.db)
                     # the journal viewer reads.
                     {"address": "127.0.0.3", "serial": "0A010100", "matrf": "DEMO-0002",
                      "frees": "8388608", "ftp_root": journal}],
        "servers": [{"address": UPDATE_ADDRESS, "ftp_root": update, "user": UPDATE_USER,
                     "password": UPDATE_PASSWORD}],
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
            sys.exit("printersim: cannot listen on UDP port %s: %s%s" % (udp_asked, e.strerror, PORT_HINT))

        # FTP: one server per printer with an FTP area, all in one I/O loop.
        ioloop = IOLoop()
        ftp_port = ftp_asked
        servers = []
        failed = None
        areas = [(p, True) for p in cfg.get("printers", [])] + [(p, False) for p in cfg.get("servers", [])]
        for p, is_printer in areas:
            if not p.get("ftp_root"):
                continue
            handler = make_ftp_handler(p.get("user", cfg.get("user", "Vornel")),
                                       p.get("password", cfg.get("password", "VuviDova")),
                                       p["ftp_root"], p.get("drop_after"),
                                       banner="printer FTP area ready" if is_printer else "FTP area ready",
                                       volumes=is_printer,
                                       extra_names=p.get("extra_listing"),
                                       received=(lambda path, root=p["ftp_root"]: take_database(root, path))
                                       if p.get("takes_databases") else None)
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
            sys.exit("printersim: cannot listen on FTP port %s: %s%s" % (ftp_port, failed.strerror, PORT_HINT))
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
        env = "VORNEL_SHOW_LOOPBACK=1 VORNEL_DRIVES=%s" % shlex.quote(trial)
        if udp_port != 15021:
            env += " VORNEL_UDP_PORT=%d" % udp_port
        env += " VORNEL_FTP_PORT=%d" % ftp_port
        print("Printer DEMO-0001 (model 1001-0100) answers at 127.0.0.2, its USB drive F: is %s.\n"
              "Printer DEMO-0002 (model 0A01-0100), with a journal only, answers at 127.0.0.3.\n"
              "The update server at %s offers the launcher an update of HaldurXG.\n"
              "Start a program against them from another terminal, for example:\n"
              "  %s scripts/run HaldurXG\n"
              "  %s scripts/run Plankor\n"
              "  %s scripts/run Murvant\n"
              "  %s VORNEL_UPDATE_SERVER=%s scripts/run Quessel\n"
              "Ctrl+C stops the simulator." % (os.path.join(os.path.dirname(trial), "printer"), UPDATE_ADDRESS,
                                               env, env, env, env, UPDATE_ADDRESS),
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
