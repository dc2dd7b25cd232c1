#!/usr/bin/env python3
"""Slow clients against one HTTP server on loopback, with probes from another address.

  slow_clients.py PORT MODE CLIENTS ADDRESSES SECONDS PID PICTURE

MODE "heads": each client sends a request line, then one header line a second
(slowloris). MODE "readers": each asks for PICTURE with a small receive buffer and
reads one byte a second. The clients come from ADDRESSES loopback addresses
(127.0.1.1 ...); a probe from 127.0.2.1 asks for the feed on a fresh connection
every 250 ms while they run (5 s at most each), and five more once they are gone.
The server's resident memory (PID's VmRSS) is read every 250 ms. Prints one JSON
line. Everything is bounded: SECONDS of load, 5 s per probe.
"""
import asyncio, json, socket, statistics, sys, time

PORT, MODE, CLIENTS, ADDRESSES, SECONDS, PID, PICTURE = (
    int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6]), sys.argv[7])
PROBE_TIMEOUT = 5.0


def rss_kb():
    try:
        for line in open(f"/proc/{PID}/status"):
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


async def open_from(address, small_buffer=False):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if small_buffer:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.bind((address, 0))
    sock.setblocking(False)
    await asyncio.get_running_loop().sock_connect(sock, ("127.0.0.1", PORT))
    return sock


async def slow_client(index, stop):
    address = f"127.0.1.{index % ADDRESSES + 1}"
    loop = asyncio.get_running_loop()
    try:
        sock = await open_from(address, MODE == "readers")
        if MODE == "heads":
            await loop.sock_sendall(sock, b"GET /feed.php?cat=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        else:
            await loop.sock_sendall(sock, f"GET {PICTURE} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        n = 0
        while not stop.is_set():
            if MODE == "heads":
                await loop.sock_sendall(sock, f"X-Drip-{n}: a\r\n".encode())
            else:
                if not await loop.sock_recv(sock, 1):
                    break
            n += 1
            try:
                await asyncio.wait_for(stop.wait(), 1.0)
            except asyncio.TimeoutError:
                pass
        sock.close()
    except OSError:
        pass


async def probe():
    start = time.monotonic()
    loop = asyncio.get_running_loop()
    try:
        sock = await asyncio.wait_for(open_from("127.0.2.1"), PROBE_TIMEOUT)
        await loop.sock_sendall(sock, b"GET /feed.php?cat=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        head = b""
        while b"\r\n" not in head:
            chunk = await asyncio.wait_for(loop.sock_recv(sock, 4096), PROBE_TIMEOUT - (time.monotonic() - start))
            if not chunk:
                break
            head += chunk
        sock.close()
        ok = head.startswith(b"HTTP/1.1 200")
    except (OSError, asyncio.TimeoutError):
        ok = False
    return (time.monotonic() - start) * 1000, ok


async def main():
    stop = asyncio.Event()
    clients = [asyncio.create_task(slow_client(i, stop)) for i in range(CLIENTS)]
    await asyncio.sleep(0.5)  # all connected and slow
    during, peak = [], rss_kb()
    end = time.monotonic() + SECONDS
    while time.monotonic() < end:
        during.append(await probe())
        peak = max(peak, rss_kb())
        await asyncio.sleep(0.25)
    stop.set()
    await asyncio.gather(*clients)
    after = [await probe() for _ in range(5)]
    times = [t for t, _ in during]
    print(json.dumps({
        "probes": len(during),
        "median_ms": round(statistics.median(times), 2),
        "max_ms": round(max(times), 2),
        "failed": sum(1 for _, ok in during if not ok),
        "after_max_ms": round(max(t for t, _ in after), 2),
        "after_failed": sum(1 for _, ok in after if not ok),
        "peak_rss_mib": round(peak / 1024, 1),
    }))


asyncio.run(main())
