#!/usr/bin/env python3
"""The bare reference client of bench-edoc: sends every line of a recorded
command stream to 127.0.0.1:PORT, reading one reply line after each.

    replay-client.py PORT RECORD
"""
import socket
import sys


def main():
    port, record = int(sys.argv[1]), sys.argv[2]
    with open(record, "rb") as f:
        lines = [line.rstrip(b"\r\n") for line in f]
    with socket.create_connection(("127.0.0.1", port)) as connection:
        replies = connection.makefile("rb")
        for line in lines:
            connection.sendall(line + b"\r\n")
            if not replies.readline():
                break


if __name__ == "__main__":
    main()
