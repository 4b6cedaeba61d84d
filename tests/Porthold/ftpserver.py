#!/usr/bin/env python3
"""The FTP server of the FTP library's tests: pyftpdlib on 127.0.0.1.

  ftpserver.py --root DIR --user U --password P [--chunk N] [--backslash-pwd]
               [--bad-name NAME]

prints "READY <port>" and serves until stopped.
  --chunk N        send data in pieces of at most N bytes (no sendfile)
  --backslash-pwd  report the current folder with backslashes ("\\data")
  --bad-name NAME  every listing also names a file NAME (which does not exist)
  --rate N         send and take data at about N bytes a second (in bursts: the
                   data connection is not looked at between them)
  --listed-size N  listings give every file the size N; SIZE is not offered
  --abort-answer K how ABOR is answered (ftpserve.py's kinds: "deaf" stops the
                   server for 5 s, "drip-lines" and "drip-bytes" drip a long 426,
                   "keep-queued" keeps a transfer given up before its data
                   connection was taken and sends it over the next one)
  --drop-after N   cut the connections after N bytes of a download
  --endless        every download goes on without end (listings and SIZE tell the truth)
  --drip           every download sends one byte a second without end
  --sessions N     at most N sessions at once: a connection beyond them is answered
                   421 and closed. A session ends SESSION_END seconds after its QUIT
                   (answered then) or after the client left, as where each session
                   is a process the server counts until it has exited
  --busy S         the connections after the first are answered 421 and closed until
                   S seconds after the first such answer (0: only that one)
  --trickle WHAT   one reply never ends: a byte of it comes every TRICKLE_EVERY
                   seconds, for TRICKLE_BYTES bytes before its end. WHAT: "greeting",
                   "later-greeting" (every greeting but the first), "pass", "list"
                   (the 150 to LIST; no data follows), "abor"
  --take-rate N    uploads are taken steadily at about N bytes a second, 8 KiB at a
                   time, as by a slow disk
Files whose names contain "locked" cannot be deleted.
"""
import argparse
import logging
import os
import sys
import time

sys.path.insert(0, os.environ.get("VORNEL_FTP_HELPERS", ""))
from ftpserve import ABORT_KINDS, ThrottledDTP, exit_with_parent, make_ftp_handler  # noqa: E402
from pyftpdlib.filesystems import AbstractedFS  # noqa: E402
from pyftpdlib.handlers import DTPHandler  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402

SESSION_END = 0.3
TRICKLE_EVERY = 0.25
TRICKLE_BYTES = 60
TRICKLE_KINDS = ("greeting", "later-greeting", "pass", "list", "abor")


def trickle(handler, code, then=None):
    """Sends a reply of `code` a byte every TRICKLE_EVERY seconds; once TRICKLE_BYTES
    have gone its line ends and `then` runs. Commands that come meanwhile wait."""
    text = iter(("%d " % code) + "." * TRICKLE_BYTES + "\r\n")
    handler.held_commands = []

    def step():
        if handler._closed:
            return
        piece = next(text, None)
        if piece is not None:
            handler.push(piece)
            handler.ioloop.call_later(TRICKLE_EVERY, step, _errback=handler.handle_error)
            return
        held, handler.held_commands = handler.held_commands, None
        if then:
            then()
        for command in held:
            handler.pre_process_command(*command)
    step()


def main():
    exit_with_parent()
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--chunk", type=int, default=0)
    ap.add_argument("--backslash-pwd", action="store_true")
    ap.add_argument("--bad-name", default="")
    ap.add_argument("--rate", type=int, default=0)
    ap.add_argument("--drop-after", type=int, default=-1)
    ap.add_argument("--endless", action="store_true")
    ap.add_argument("--drip", action="store_true")
    ap.add_argument("--listed-size", type=int, default=-1)
    ap.add_argument("--abort-answer", choices=ABORT_KINDS)
    ap.add_argument("--sessions", type=int, default=0)
    ap.add_argument("--busy", type=float, default=-1)
    ap.add_argument("--trickle", choices=TRICKLE_KINDS)
    ap.add_argument("--take-rate", type=int, default=0)
    args = ap.parse_args()
    logging.basicConfig(level=logging.ERROR)
    base = make_ftp_handler(args.user, args.password, args.root, drop_after=args.drop_after,
                            banner="test server ready", abort_answer=args.abort_answer)

    # Sessions and refusals: every connection is counted, and the sessions open.
    connections = [0]
    sessions = [0]
    busy_since = [None]

    class Handler(base):
        def ftp_DELE(self, path):
            if "locked" in os.path.basename(path):
                self.respond("550 Permission denied.")
                return
            return super().ftp_DELE(path)

        def on_login(self, username):
            if args.backslash_pwd:
                self.fs.cwd = "/data"

        def ftp_PWD(self, line):
            if not args.backslash_pwd:
                return super().ftp_PWD(line)
            cwd = self.fs.cwd.replace("/", "\\")
            self.respond('257 "%s" is the current directory.' % cwd)

        def handle(self):
            self.holds_session = False
            connections[0] += 1
            if connections[0] > 1 and args.busy >= 0:
                now = time.monotonic()
                if busy_since[0] is None:
                    busy_since[0] = now
                if now - busy_since[0] <= args.busy:
                    self.respond("421 Too many connections.")
                    self.close_when_done()
                    return
            if args.sessions and sessions[0] >= args.sessions:
                self.respond("421 There are too many connected users.")
                self.close_when_done()
                return
            sessions[0] += 1
            self.holds_session = True
            if args.trickle == "greeting" or (args.trickle == "later-greeting" and connections[0] > 1):
                self.on_connect()
                trickle(self, 220)
                return
            super().handle()

        def end_session(self):
            if getattr(self, "holds_session", False):
                self.holds_session = False
                sessions[0] -= 1

        def ftp_QUIT(self, line):
            if not args.sessions:
                return super().ftp_QUIT(line)

            def goodbye():
                self.end_session()
                if not self._closed:
                    base.ftp_QUIT(self, line)
            self.call_later(SESSION_END, goodbye)

        def handle_close(self):
            # The client left: with a session limit its session ends a moment later.
            if not (args.sessions and getattr(self, "holds_session", False)):
                return super().handle_close()
            self.del_channel()

            def gone():
                self.end_session()
                self.close()
            self.call_later(SESSION_END, gone)

        def close(self):
            self.end_session()
            super().close()

        def pre_process_command(self, line, cmd, arg):
            if getattr(self, "held_commands", None) is not None:
                self.held_commands.append((line, cmd, arg))
                return
            super().pre_process_command(line, cmd, arg)

        def ftp_PASS(self, line):
            if args.trickle != "pass":
                return super().ftp_PASS(line)
            trickle(self, 230)

        def ftp_LIST(self, path):
            if args.trickle != "list":
                return super().ftp_LIST(path)
            trickle(self, 150)

        ftp_MLSD = ftp_LIST if args.trickle == "list" else base.ftp_MLSD

        def ftp_ABOR(self, line):
            if args.trickle != "abor":
                return super().ftp_ABOR(line)
            if self.data_channel is not None:
                self.data_channel.close()
            trickle(self, 426)

    if args.chunk > 0:
        class SmallDTP(DTPHandler):
            ac_out_buffer_size = args.chunk

            def send(self, data):
                return super().send(data[:args.chunk])

        Handler.dtp_handler = SmallDTP
        Handler.use_sendfile = False

    if args.rate > 0:
        class SlowDTP(ThrottledDTP):
            write_limit = args.rate
            read_limit = args.rate

        Handler.dtp_handler = SlowDTP
        Handler.use_sendfile = False

    if args.take_rate > 0:
        class SlowDiskDTP(ThrottledDTP):
            ac_in_buffer_size = 8192

            def recv(self, buffer_size):
                chunk = DTPHandler.recv(self, buffer_size)
                if chunk and self.receive:
                    # Nothing more is read until this piece would have been written.
                    self.del_channel()

                    def go_on():
                        if not self._closed:
                            self.add_channel(events=self.ioloop.READ)
                    self._throttler = self.ioloop.call_later(len(chunk) / args.take_rate, go_on,
                                                             _errback=self.handle_error)
                return chunk

        Handler.dtp_handler = SlowDiskDTP
        Handler.use_sendfile = False

    if args.endless or args.drip:
        class Endless:
            def more(self):
                return b"\0" if args.drip else b"\0" * 65536

        def ftp_RETR(self, file):
            self.push_dtp_data(Endless(), isproducer=True, cmd="RETR")
        Handler.ftp_RETR = ftp_RETR
        Handler.use_sendfile = False
        if args.drip:
            class DripDTP(ThrottledDTP):
                write_limit = 1

            Handler.dtp_handler = DripDTP

    if args.listed_size >= 0:
        size = args.listed_size

        class SizedFS(AbstractedFS):
            def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
                for line in super().format_mlsx(basedir, listing, perms, facts, ignore_err):
                    text = line.decode("utf8")
                    if "type=file;" in text:
                        text = ";".join("size=%d" % size if f.startswith("size=") else f
                                        for f in text.split(";"))
                    yield text.encode("utf8")

        Handler.abstracted_fs = SizedFS
        Handler.proto_cmds = {k: v for k, v in Handler.proto_cmds.items() if k != "SIZE"}

    if args.bad_name:
        bad = args.bad_name

        class BadFS(AbstractedFS):
            def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
                yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
                yield ("type=file;size=3; %s\r\n" % bad).encode("utf8")

            def format_list(self, basedir, listing, ignore_err=True):
                yield from super().format_list(basedir, listing, ignore_err)
                yield ("-rw-r--r--   1 owner    group           3 Jan 01 00:00 %s\r\n" % bad).encode("utf8")

        Handler.abstracted_fs = BadFS

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("READY %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
