#!/usr/bin/env python3
"""https-stand-in: serves a folder over HTTPS on 127.0.0.1 for tests.

    https-stand-in.py FOLDER [--certs DIR] [--log FILE]

Makes a self-signed certificate for 127.0.0.1 and localhost with openssl
(into DIR, default FOLDER/../certs), listens on a free port and prints two
lines on stdout, then serves until it is killed:

    port 43817
    ca /path/to/certs/stand-in.pem

A client trusts the server by taking that PEM file as its CA file. The path
of a request names a file of FOLDER (the query is ignored; "/" is
index.html); a missing file gives 404. Every request is logged as one line
"GET /path?query" to the log file (default stderr), flushed at once, so a
test can tell whether a request reached the server at all. A file with a
companion NAME.nolength is sent without Content-Length, its end marked only
by the closed connection.
"""
import argparse
import http.server
import os
import ssl
import subprocess
import sys
import urllib.parse


def make_certificate(folder):
    os.makedirs(folder, exist_ok=True)
    pem = os.path.join(folder, "stand-in.pem")
    key = os.path.join(folder, "stand-in.key")
    if not (os.path.exists(pem) and os.path.exists(key)):
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
             "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-keyout", key, "-out", pem],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return pem, key


def handler_for(folder, log):
    root = os.path.realpath(folder)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            log.write("GET %s\n" % self.path)
            log.flush()
            name = urllib.parse.urlsplit(self.path).path.lstrip("/") or "index.html"
            path = os.path.realpath(os.path.join(root, name))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            if not os.path.isfile(path + ".nolength"):
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


def main():
    parser = argparse.ArgumentParser(description="Serve a folder over HTTPS on 127.0.0.1.")
    parser.add_argument("folder")
    parser.add_argument("--certs")
    parser.add_argument("--log")
    args = parser.parse_args()
    certs = args.certs or os.path.join(os.path.dirname(os.path.abspath(args.folder)), "certs")
    pem, key = make_certificate(certs)
    log = open(args.log, "a") if args.log else sys.stderr
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(args.folder, log))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("port %d" % server.server_address[1])
    print("ca %s" % pem)
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
