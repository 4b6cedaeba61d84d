#!/usr/bin/env python3
"""An FTP area served by pyftpdlib, as the printers and the tests need it.

As a module: make_ftp_handler() builds the handler class of one account.
As a program (the network layer's tests):
  ftpserve.py --root DIR --user U --password P [--no-mlsd] [--drop-after N]
serves on 127.0.0.1 at a free port, prints "READY <port>" and runs until it is
stopped.
  --no-mlsd         offer only LIST (Unix format)
  --drop-after N    cut data and control connections after N bytes of a download
  --endless-list K  every listing goes on until the client leaves: K "entries"
                    sends entry lines, K "line" one line that never ends
  --abort-answer K  ABOR closes the data connection and is answered as K says
                    (see ABORT_ANSWERS; "drip-lines" and "drip-bytes" send a long
                    426 reply a line or a byte every 50 ms, "deaf" stops the server
                    for 5 s before the usual answer; "keep-queued" answers as
                    pyftpdlib itself, which keeps a transfer whose data connection
                    it has not taken yet and sends it over the next one, and takes
                    a data connection that comes before its transfer command late)
"""
import argparse
import logging
import os
import socket
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class ThrottledDTP(ThrottledDTPHandler):
    """pyftpdlib's throttled data handler, safe to close while it is being made: a
    data connection reset before it is accepted closes the handler from inside its
    constructor, before the throttler exists."""
    _throttler = None


# What a server may answer to ABOR: the lines of its answer, sent at once.
ABORT_ANSWERS = {
    "none": [],
    "225": ["225 ABOR command successful; data channel closed."],
    "226": ["226 ABOR command successful."],
    "426+226": ["426 Transfer aborted via ABOR.", "226 ABOR command successful."],
    "200": ["200 ABOR ok."],
    "multi-426": ["426-Transfer aborted.", '257 "/" is inside this reply, not its end', "426 Data connection closed."],
    "500": ['500 Command "ABOR" not understood.'],
}
# Every kind of answer --abort-answer takes.
ABORT_KINDS = sorted(ABORT_ANSWERS) + ["drip-lines", "drip-bytes", "deaf", "keep-queued"]
# A dripped answer lasts a minute.
DRIP_PIECES = 1200
DRIP_EVERY = 0.05


def abort_pieces(kind):
    """The pieces of a dripped answer to ABOR, sent one every DRIP_EVERY seconds."""
    if kind == "drip-lines":
        lines = ["426-Transfer aborted, line %d." % i for i in range(DRIP_PIECES)]
        return [line + "\r\n" for line in lines] + ["426 Transfer aborted.\r\n226 ABOR command successful.\r\n"]
    text = "426 " + "." * DRIP_PIECES + "\r\n226 ABOR command successful.\r\n"
    return list(text)


# How late the "keep-queued" server takes a data connection that came before its
# transfer command.
LATE_TAKE = 0.5


class LatePassiveDTP(PassiveDTP):
    """A passive data listener that takes a connection at once only when a transfer
    waits for it, and one that comes first LATE_TAKE seconds later, as a busy server
    may. A transfer given up right after its 150 is then still queued when ABOR comes;
    pyftpdlib's own ABOR keeps it, and a transfer that waits is what the next data
    connection carries, whatever command comes with it."""

    def handle_accepted(self, sock, addr):
        ch = self.cmd_channel
        if ch._out_dtp_queue is not None or ch._in_dtp_queue is not None:
            return PassiveDTP.handle_accepted(self, sock, addr)

        def take():
            if self._closed:
                sock.close()
            else:
                PassiveDTP.handle_accepted(self, sock, addr)
        self.ioloop.call_later(LATE_TAKE, take, _errback=self.handle_error)


def drop_queued_transfer(handler):
    """Drops the transfer a command asked for before its data connection was taken.
    pyftpdlib keeps it through ABOR and would send it on the next data connection, as
    the start of another file."""
    if handler._out_dtp_queue is not None:
        queued = handler._out_dtp_queue[2]
        handler._out_dtp_queue = None
        if queued is not None:
            queued.close()
    if handler._in_dtp_queue is not None:
        queued = handler._in_dtp_queue[0]
        handler._in_dtp_queue = None
        if queued is not None:
            queued.close()


def answer_abort(handler, kind):
    """Closes the handler's data connection without pyftpdlib's own answer and answers
    ABOR as `kind` says."""
    drop_queued_transfer(handler)
    if handler.data_channel is not None:
        handler.data_channel.close()
    if handler._dtp_acceptor is not None or handler._dtp_connector is not None:
        handler._shutdown_connecting_dtp()
    if kind in ABORT_ANSWERS:
        for line in ABORT_ANSWERS[kind]:
            handler.respond(line)
        return
    # A server answers one command at a time: what comes while the answer drips waits
    # for its end.
    pieces = iter(abort_pieces(kind))
    handler.held_commands = []

    def drip():
        if not handler.connected:
            return
        piece = next(pieces, None)
        if piece is not None:
            handler.push(piece)
            handler.call_later(DRIP_EVERY, drip)
            return
        held, handler.held_commands = handler.held_commands, None
        for command in held:
            handler.pre_process_command(*command)
    drip()


class EndlessListing:
    """A data producer for pyftpdlib that never runs dry."""

    def __init__(self, kind):
        self.kind = kind
        self.n = 0

    def more(self):
        if self.kind == "line":
            return b"x" * 65536
        lines = []
        for _ in range(1000):
            self.n += 1
            lines.append("-rw-r--r-- 1 ftp ftp 10 Jan 01 12:00 file%09d.db\r\n" % self.n)
        return "".join(lines).encode()


def make_ftp_handler(user, password, root, drop_after=None, mlsd=True, banner="FTP area ready",
                     endless_list=None, volumes=False, extra_names=None, received=None, abort_answer=None):
    auth = DummyAuthorizer()
    auth.add_user(user, password, root, perm="elradfmwMT")

    class Handler(FTPHandler):
        def ftp_ABOR(self, line):
            drop_queued_transfer(self)
            return FTPHandler.ftp_ABOR(self, line)

    if extra_names:
        # Every listing also shows these names as small files, as a server that hands
        # out names with folder parts would.
        class ListingFS(AbstractedFS):
            def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
                yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
                for name in extra_names:
                    yield ("modify=20200101120000;perm=r;size=10;type=file; %s\r\n" % name).encode("utf8")

            def format_list(self, basedir, listing, ignore_err=True):
                yield from super().format_list(basedir, listing, ignore_err)
                for name in extra_names:
                    yield ("-rw-r--r--   1 ftp      ftp            10 Jan 01 12:00 %s\r\n" % name).encode("utf8")
        Handler.abstracted_fs = ListingFS

    if endless_list:
        def ftp_LIST(self, path):
            self.push_dtp_data(EndlessListing(endless_list), isproducer=True, cmd="LIST")
        Handler.ftp_LIST = ftp_LIST

    if volumes:
        # The printer's volumes: "CWD D:" (or "E:") makes the area's folder D (or E) the
        # root, as the printer serves its journal and fiscal memory.
        def ftp_CWD(self, path):
            name = os.path.basename(path.rstrip("/")).upper()
            volume = os.path.join(root, name[:1])
            if name in ("D:", "E:") and os.path.isdir(volume):
                self.fs.root = volume
                self.fs.cwd = "/"
                self.respond('250 "/" is the current directory.')
                return
            return FTPHandler.ftp_CWD(self, path)
        Handler.ftp_CWD = ftp_CWD

    if received:
        # Called with the file's path once an upload has ended whole.
        def on_file_received(self, file):
            received(file)
        Handler.on_file_received = on_file_received

    if abort_answer == "keep-queued":
        Handler.ftp_ABOR = FTPHandler.ftp_ABOR
        Handler.passive_dtp = LatePassiveDTP
    elif abort_answer == "deaf":
        plain_abort = Handler.ftp_ABOR

        def ftp_ABOR(self, line):
            time.sleep(5)
            return plain_abort(self, line)
        Handler.ftp_ABOR = ftp_ABOR
    elif abort_answer:
        def ftp_ABOR(self, line):
            answer_abort(self, abort_answer)

        def pre_process_command(self, line, cmd, arg):
            if getattr(self, "held_commands", None) is not None:
                self.held_commands.append((line, cmd, arg))
                return
            FTPHandler.pre_process_command(self, line, cmd, arg)
        Handler.ftp_ABOR = ftp_ABOR
        Handler.pre_process_command = pre_process_command

    Handler.authorizer = auth
    Handler.auth_failed_timeout = 0.1
    Handler.banner = banner
    if not mlsd:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items()
                              if k not in ("MLSD", "MLST")}
    if drop_after is not None and int(drop_after) >= 0:
        limit = int(drop_after)

        class DroppingDTP(DTPHandler):
            def send(self, data):
                left = limit - self.tot_bytes_sent
                if left <= 0:
                    for s in (self.socket, self.cmd_channel.socket):
                        try:
                            s.shutdown(socket.SHUT_RDWR)
                        except OSError:
                            pass
                    return 0
                return super().send(data[:left])

        Handler.dtp_handler = DroppingDTP
        Handler.use_sendfile = False
    return Handler


def exit_with_parent():
    """Ends this process when the test that started it is gone, even when it
    could not stop it (a crashed test must not leave servers behind)."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    exit_with_parent()
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--drop-after", type=int, default=-1)
    ap.add_argument("--endless-list", choices=("entries", "line"))
    ap.add_argument("--abort-answer", choices=ABORT_KINDS)
    args = ap.parse_args()
    logging.basicConfig(level=logging.ERROR)
    handler = make_ftp_handler(args.user, args.password, args.root, args.drop_after,
                               mlsd=not args.no_mlsd, banner="test server ready",
                               endless_list=args.endless_list, abort_answer=args.abort_answer)
    server = FTPServer(("127.0.0.1", 0), handler)
    print("READY %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
