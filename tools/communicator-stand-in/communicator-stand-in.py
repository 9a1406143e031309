#!/usr/bin/env python3
"""communicator-stand-in: the Postal Communicator's side of the line protocol,
on 127.0.0.1, for tests, demos and benchmarks.

    communicator-stand-in.py --port N --scenario FILE --record FILE
                             [--groups FILE] [--stay] [--make-launcher DIR]

Listens on 127.0.0.1:N (0: a free port) and prints "port N" on stdout once
listening. Serves one connection after another, or every connection at once
(scenario line "together": the one communicator of two programs). Every line
received is
appended to the record file without its CR LF, flushed at once. Each command
gets one reply line: "OK" unless the scenario says otherwise. Scenario lines
(REQ is a request name as given to "start", REQ#k its k-th request):

    reply REQ[#k] TEXT     answer to "send " of that request (default ACCEPT)
    response REQ[#k] TEXT  answer to "context /response" after that send
    late REQ[#k] N         the send gets "FAULT 1502", then N retrievals
                           (MessageResponseRetrievalRequest) "REJECT 1502",
                           then "ACCEPT"
    drop REQ[#k]           closes the connection instead of answering the send
    get FIELD[#k] VALUE    "get FIELD" (its k-th time) is answered by three
                           blanks + VALUE
    log TEXT               a line of the log written at the "logfile" path
    version TEXT           the answer to "version"
    word TEXT              the shutdown word (any word by default)
    hold N                 the N-th line received (counted over all
                           connections) does what it does but gets no reply:
                           the stand-in waits until its sender goes away
    gate REQ[#k] FILE      the answer to "send" of that request waits until
                           FILE exists (a test opens the gate by making it)
    together               serves every connection at once, each on a thread
                           of its own; requests, "get" answers and mailing
                           groups are counted over all connections

It plays PostalOne!'s mailing groups too: an OpenMailingGroupRequest whose
customergroupid is not 1 to 25 letters and digits (Mail.XML's customer group
id) is refused ("REJECT 4001 ..."), whatever the scenario says; one sent and
not refused (no REJECT or ERROR in its reply) opens a group under the
request's customergroupid, with the id the next "get Mailinggroupid" gives
(none when the scenario gives none); a CloseMailingGroupRequest accepted
closes the group its mailinggroupid names, or, with mailinggroupid empty,
every group open under its customergroupid (none open is no refusal). With
--groups FILE the groups open are written to FILE, one "CUSTOMER MAILING"
line each, whenever they change.

A shutdown with the right word is answered "OK" and ends the stand-in,
unless --stay. --make-launcher DIR writes DIR/java, a launcher that starts
the stand-in with the same port, scenario and record (and --stay), and exits
without serving.
"""
import argparse
import os
import re
import select
import shlex
import socket
import stat
import sys
import threading
import time

RETRIEVAL = "MESSAGERESPONSERETRIEVALREQUEST"
OPEN = "OPENMAILINGGROUPREQUEST"
CUSTOMER_GROUP_ID = re.compile(r"[A-Za-z0-9]{1,25}")


def read_scenario(path):
    rules = {"reply": [], "response": [], "late": [], "drop": [], "gate": []}
    gets, logs, holds = {}, [], set()
    version, word, together = "MAIL XML STAND IN", None, False
    if path:
        with open(path, encoding="latin-1") as f:
            for raw in f:
                line = raw.rstrip("\r\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                kind, _, rest = line.partition(" ")
                if kind in rules:
                    target, _, text = rest.partition(" ")
                    name, _, number = target.partition("#")
                    rules[kind].append((name.upper(), int(number) if number else None, text))
                elif kind == "get":
                    target, _, value = rest.partition(" ")
                    field, _, number = target.partition("#")
                    gets[(field.upper(), int(number) if number else None)] = value
                elif kind == "log":
                    logs.append(rest)
                elif kind == "version":
                    version = rest
                elif kind == "word":
                    word = rest
                elif kind == "hold":
                    holds.add(int(rest))
                elif kind == "together":
                    together = True
                else:
                    raise SystemExit("unknown scenario line: " + line)
    return rules, gets, logs, holds, version, word, together


class Exchange:
    """One connection's request in the making."""

    def __init__(self):
        self.fields = {}           # the "set" fields of the request being built
        self.request = ""          # the last started request, upper case
        self.number = 0            # the k of the last started request
        self.late_left = None      # retrievals still to answer "REJECT 1502"
        self.last_send = None      # (request, k) of the last send, for "response"


class Session:
    """The state of the stand-in across connections."""

    def __init__(self, scenario, record, groups_file=None):
        self.rules, self.gets, self.logs, self.holds, self.version, self.word, self.together = scenario
        self.record = record
        self.lock = threading.Lock()  # one line at a time, whichever connection sent it
        self.received = 0          # lines received over all connections
        self.groups = []           # open mailing groups: [customer, mailing]
        self.groups_file = groups_file
        self.write_groups()
        self.counts = {}           # how often each request was started
        self.asked = {}            # how often each field was asked for

    def rule(self, kind, request, number):
        found = None
        for name, k, text in self.rules[kind]:
            if name == request and (k is None or k == number):
                found = text if found is None or k is not None else found
        return found

    def gate(self, line, exchange):
        """The file the answer to `line` waits for; None when it waits for nothing."""
        words = line.strip().split(None, 1)
        if not words or words[0].upper() != "SEND":
            return None
        return self.rule("gate", exchange.request, exchange.number)

    def answer(self, line, exchange):
        """The reply to a line; None closes the connection; "SHUTDOWN" ends."""
        words = line.strip().split(None, 1)
        first = words[0].upper() if words else ""
        rest = words[1] if len(words) > 1 else ""
        if first == "START":
            exchange.fields = {}
            exchange.request = rest.strip().upper()
            self.counts[exchange.request] = self.counts.get(exchange.request, 0) + 1
            exchange.number = self.counts[exchange.request]
            return "OK"
        if first == "SEND":
            return self.answer_send(exchange)
        if first == "CONTEXT" and rest.strip().lower() == "/response" and exchange.last_send:
            text = self.rule("response", *exchange.last_send)
            return text if text is not None else "OK"
        if first == "SET":
            name, _, value = rest.partition("=")
            exchange.fields[name.strip().upper()] = value.strip()
            return "OK"
        if first == "GET":
            field = rest.strip().upper()
            self.asked[field] = self.asked.get(field, 0) + 1
            for key in ((field, self.asked[field]), (field, None)):
                if key in self.gets:
                    return "   " + self.gets[key]
            return "OK"
        if first == "VERSION":
            return self.version
        if first == "LOGFILE":
            with open(rest.strip(), "w", encoding="latin-1") as log:
                for text in self.logs:
                    log.write(text + "\n")
            return "OK"
        if first == "SHUTDOWN":
            if self.word is not None and rest.strip() != self.word:
                return "ERROR wrong shutdown word"
            return "SHUTDOWN"
        return "OK"

    def write_groups(self):
        if self.groups_file:
            with open(self.groups_file, "w", encoding="latin-1") as f:
                for customer, mailing in self.groups:
                    f.write("%s %s\n" % (customer, mailing))

    def next_group_id(self):
        asked = self.asked.get("MAILINGGROUPID", 0) + 1
        for key in (("MAILINGGROUPID", asked), ("MAILINGGROUPID", None)):
            if key in self.gets:
                return self.gets[key]
        return ""

    def act_on_groups(self, exchange, reply):
        """PostalOne!'s side of a send: the groups it opens and closes."""
        refused = reply is not None and ("REJECT" in reply.upper() or "ERROR" in reply.upper())
        if refused:
            return
        request = exchange.last_send[0]
        customer = exchange.fields.get("CUSTOMERGROUPID", "")
        if request == OPEN:
            self.groups.append([customer, self.next_group_id()])
        elif request == "CLOSEMAILINGGROUPREQUEST":
            mailing = exchange.fields.get("MAILINGGROUPID", "")
            self.groups = [g for g in self.groups
                           if not (g[1] == mailing if mailing else g[0] == customer)]
        else:
            return
        self.write_groups()

    def answer_send(self, exchange):
        reply = self.reply_to_send(exchange)
        self.act_on_groups(exchange, reply)
        return reply

    def reply_to_send(self, exchange):
        request, number = exchange.request, exchange.number
        exchange.last_send = (request, number)
        if request == RETRIEVAL and exchange.late_left is not None:
            if exchange.late_left > 0:
                exchange.late_left -= 1
                return "REJECT 1502 USPS has not answered yet"
            exchange.late_left = None
            return "ACCEPT"
        if request == OPEN and not CUSTOMER_GROUP_ID.fullmatch(exchange.fields.get("CUSTOMERGROUPID", "")):
            return "REJECT 4001 customergroupid must be 1 to 25 letters and digits"
        if self.rule("drop", request, number) is not None:
            return None
        late = self.rule("late", request, number)
        if late is not None:
            exchange.late_left = int(late or 0)
            return "FAULT 1502 answer later"
        text = self.rule("reply", request, number)
        return text if text is not None else "ACCEPT"


def serve(server, session, stay):
    ended = threading.Event()

    def serve_one(connection):
        with connection:
            try:
                if serve_connection(connection, session) and not stay:
                    ended.set()
            except (ConnectionResetError, BrokenPipeError):
                # A client killed with lines still unread resets its
                # connection: that ends the connection, not the stand-in.
                pass

    if session.together:
        # A shutdown ends the stand-in from the thread that received it.
        server.settimeout(0.2)
    while not ended.is_set():
        try:
            connection, _ = server.accept()
        except socket.timeout:
            continue
        if session.together:
            connection.settimeout(None)
            threading.Thread(target=serve_one, args=(connection,), daemon=True).start()
        else:
            serve_one(connection)


def wait_for_gate(path, connection):
    """Waits until the gate file exists; False when the sender went away first."""
    while not os.path.exists(path):
        ready, _, _ = select.select([connection], [], [], 0.05)
        if not ready:
            continue
        try:
            if not connection.recv(1, socket.MSG_PEEK):
                return False
        except OSError:
            return False
        time.sleep(0.05)
    return True


def serve_connection(connection, session):
    """Answers one connection's lines; True when it was told to shut down."""
    reader = connection.makefile("rb")
    exchange = Exchange()
    for raw in reader:
        line = raw.decode("latin-1").rstrip("\r\n")
        with session.lock:
            session.record.write(line + "\n")
            session.record.flush()
            session.received += 1
            held = session.received in session.holds
            gate = session.gate(line, exchange)
        if gate is not None and not wait_for_gate(gate, connection):
            return False
        with session.lock:
            reply = session.answer(line, exchange)
        if held:
            # No reply: the sender waits until it goes away.
            for _ in reader:
                pass
            return False
        if reply is None:
            connection.shutdown(socket.SHUT_RDWR)
            return False
        if reply == "SHUTDOWN":
            connection.sendall(b"OK\r\n")
            return True
        connection.sendall((reply + "\r\n").encode("latin-1"))
    return False


def make_launcher(folder, args):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "java")
    command = [sys.executable, os.path.abspath(__file__), "--port", str(args.port),
               "--record", os.path.abspath(args.record)]
    if args.scenario:
        command += ["--scenario", os.path.abspath(args.scenario)]
    if args.groups:
        command += ["--groups", os.path.abspath(args.groups)]
    if args.stay:
        command.append("--stay")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n# Stands in for the Java runtime: starts the communicator stand-in.\n")
        f.write("exec " + " ".join(shlex.quote(part) for part in command) + " >/dev/null\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return path


def main():
    parser = argparse.ArgumentParser(description="The Postal Communicator's line protocol on 127.0.0.1.")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--scenario")
    parser.add_argument("--record", required=True)
    parser.add_argument("--groups")
    parser.add_argument("--stay", action="store_true")
    parser.add_argument("--make-launcher")
    args = parser.parse_args()
    if args.make_launcher:
        print(make_launcher(args.make_launcher, args), flush=True)
        return
    session = Session(read_scenario(args.scenario), open(args.record, "a", encoding="latin-1"), args.groups)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(5)
    print("port %d" % server.getsockname()[1], flush=True)
    serve(server, session, args.stay)


if __name__ == "__main__":
    main()
