#!/usr/bin/env python3
"""FTP server for the network layer's tests (pyftpdlib on 127.0.0.1).

Prints "READY <port>" on stdout once it listens, then serves until killed.
  --root DIR --user U --password P   the account and its folder
  --no-mlsd                          offer only LIST (Unix format)
  --drop-after N                     cut data and control connections after N
                                     bytes of a download
"""
import argparse
import logging
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--drop-after", type=int, default=-1)
    args = ap.parse_args()
    logging.basicConfig(level=logging.ERROR)

    auth = DummyAuthorizer()
    auth.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = auth
    Handler.auth_failed_timeout = 0.1
    Handler.banner = "test server ready"
    if args.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items()
                              if k not in ("MLSD", "MLST")}
    if args.drop_after >= 0:
        limit = args.drop_after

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

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("READY %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
