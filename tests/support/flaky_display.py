#!/usr/bin/python3
"""A display that drops one connection: listens as X display N and forwards every connection
to the real display M, except the one numbered DROP (counting from 1), which it closes at once.
    flaky_display.py N M DROP
Prints "ready" when it listens; runs until killed."""
import os
import socket
import sys
import threading


def pump(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    n, m, drop = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    path = f"/tmp/.X11-unix/X{n}"
    target = f"/tmp/.X11-unix/X{m}"
    listeners = []
    for name in ("\0" + path, path):  # the abstract name the X library tries first, then the file
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        if name == path and os.path.exists(path):
            os.unlink(path)
        s.bind(name)
        s.listen(16)
        listeners.append(s)
    lock = threading.Lock()
    count = [0]

    def serve(listener):
        while True:
            client, _ = listener.accept()
            with lock:
                count[0] += 1
                number = count[0]
            print(f"connection {number}", file=sys.stderr, flush=True)
            if number == drop:
                client.close()
                continue
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(target)
            threading.Thread(target=pump, args=(client, upstream), daemon=True).start()
            threading.Thread(target=pump, args=(upstream, client), daemon=True).start()

    for s in listeners:
        threading.Thread(target=serve, args=(s,), daemon=True).start()
    print("ready", flush=True)
    try:
        threading.Event().wait()
    finally:
        if os.path.exists(path):
            os.unlink(path)


if __name__ == "__main__":
    main()
