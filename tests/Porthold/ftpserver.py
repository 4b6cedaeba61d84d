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
Files whose names contain "locked" cannot be deleted.
"""
import argparse
import logging
import os
import sys

sys.path.insert(0, os.environ.get("VORNEL_FTP_HELPERS", ""))
from ftpserve import ABORT_KINDS, ThrottledDTP, exit_with_parent, make_ftp_handler  # noqa: E402
from pyftpdlib.filesystems import AbstractedFS  # noqa: E402
from pyftpdlib.handlers import DTPHandler  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402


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
    args = ap.parse_args()
    logging.basicConfig(level=logging.ERROR)
    base = make_ftp_handler(args.user, args.password, args.root, drop_after=args.drop_after,
                            banner="test server ready", abort_answer=args.abort_answer)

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
