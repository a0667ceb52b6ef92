#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 for the e-mail tests, run with Debian's python3 (aiosmtpd).

  server_smtp.py --modo chiaro|tls|starttls [--cert F --key F] --cartella DIR
                 [--utente U --password P]

Prints "PORTA <n>" once listening, then serves until its standard input closes. Every message
received is written to DIR as NNN.eml with NNN.json beside it: envelope sender and recipients,
the user that authenticated (null if none) and whether the session was encrypted.
"""
import argparse
import json
import os
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Registro:
    def __init__(self, cartella):
        self.cartella = cartella
        self.n = 0

    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        base = os.path.join(self.cartella, "%03d" % self.n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        cifrata = (session.ssl is not None
                   or getattr(server, "_tls_protocol", None) is not None
                   or server.transport.get_extra_info("ssl_object") is not None)
        with open(base + ".json", "w") as f:
            json.dump({"da": envelope.mail_from, "a": envelope.rcpt_tos,
                       "utente": session.auth_data if session.authenticated else None,
                       "cifrata": cifrata}, f)
        return "250 OK"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--modo", required=True, choices=["chiaro", "tls", "starttls"])
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--cartella", required=True)
    p.add_argument("--utente", default="")
    p.add_argument("--password", default="")
    a = p.parse_args()

    def autentica(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.utente \
            and auth_data.password.decode() == a.password
        return AuthResult(success=ok, handled=False, auth_data=a.utente if ok else None)

    contesto = None
    if a.modo != "chiaro":
        contesto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contesto.load_cert_chain(a.cert, a.key)
    # aiosmtpd offers AUTH on an implicit TLS connection only when it does not require STARTTLS
    # for it; in clear it never offers it.
    parametri = dict(authenticator=autentica, auth_require_tls=a.modo != "tls")
    if a.modo == "starttls":
        parametri.update(tls_context=contesto, require_starttls=True)
    controller = Controller(Registro(a.cartella), hostname="127.0.0.1", port=0,
                            ssl_context=contesto if a.modo == "tls" else None,
                            server_kwargs=parametri)
    # Port 0 is not supported by every version: find a free one first.
    import socket
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    controller.port = s.getsockname()[1]
    s.close()
    controller.start()
    print("PORTA %d" % controller.port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
