#!/usr/bin/env python3
"""A small HTTPS server standing in for the publisher's version file, for the update check's
tests. Usage: version_server.py CERT KEY; prints its port on the first line, then serves
until standard input closes."""
import http.server
import ssl
import sys
import threading

ANSWERS = {
    "/exact": (200, b"4.5b dishmend"),
    "/exact-line-end": (200, b"4.5b dishmend\r\n"),
    "/empty": (200, b""),
    "/newer": (200, b"4.6 cleanair"),
    "/long": (200, b"4.6" + b"x" * 400),
    "/control": (200, b"4.6\x01beta"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/newer")
            self.end_headers()
            return
        status, body = ANSWERS.get(self.path, (404, b"not here"))
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        # The request headers, for the test to read back.
        sys.stderr.write("%s|%s|%s\n" % (self.path, self.headers.get("Accept"), self.headers.get("User-Agent")))
        sys.stderr.flush()

    def log_message(self, *args):
        pass


def main():
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
