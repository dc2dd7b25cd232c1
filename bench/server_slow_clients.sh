#!/usr/bin/env bash
# Slow clients against the content server facing them directly, with nginx on the
# export's own front as the yardstick, both on loopback: CLIENTS (1000) slowloris
# connections from 64 loopback addresses (a request line, then a header line a
# second), then 1000 slow readers of a ~2 MB picture (a small receive buffer, a
# byte a second), each for SLOW_SECONDS (8). Meanwhile a probe from another address asks
# for the feed every 250 ms on a fresh connection; once the slow clients are gone,
# five more probes show whether the server is back to normal at once. Reports each
# probe's median and worst time (goal: every probe answered within 1 s), failures,
# and the server's peak resident memory; ROUNDS (3) rounds, server and nginx taking
# turns, medians with min-max.
#
# Usage: bash bench/server_slow_clients.sh   (ROUNDS=3 CLIENTS=1000 ADDRESSES=64 SLOW_SECONDS=8)
# Measures the release build as it is (bash scripts/build.sh release content_server_app);
# needs nginx, curl, python3 and ImageMagick's convert. Loopback addresses 127.0.0.0/8 only.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${ROUNDS:-3}
CLIENTS=${CLIENTS:-1000}
ADDRESSES=${ADDRESSES:-64}
SECONDS_EACH=${SLOW_SECONDS:-8}
SERVER=${SERVER:-build/release/server/jigsaw-content-server}
PATH="$PATH:/usr/sbin"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
for tool in nginx curl convert python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (bash scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$SERVER" ] || { echo "no $SERVER: build it first (bash scripts/build.sh release content_server_app)" >&2; exit 1; }

say() { echo "== $*"; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_for() { for _ in $(seq 100); do curl -s -o /dev/null "$1" && return 0; sleep 0.05; done; echo "nothing at $1" >&2; exit 1; }

WORK=$(mktemp -d)
chmod 755 "$WORK"
SERVER_PID= NGINX_PID=
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

CONTENT=$WORK/content
mkdir -p "$CONTENT/1-other"
convert -seed 7 -size 2400x1600 plasma:fractal -quality 95 "$CONTENT/1-other/big.jpg"
for i in $(seq 1 10); do convert -seed "$i" -size 64x40 plasma:fractal "$CONTENT/1-other/small-$i.jpg"; done
PICTURE=/pictures/1-other/big.jpg
say "content: a feed of 11 pictures, the slow readers' picture $(stat -c %s "$CONTENT/1-other/big.jpg") bytes"

SERVER_PORT=$(free_port)
"$SERVER" --content "$CONTENT" --host 127.0.0.1 --port "$SERVER_PORT" --access-log "$WORK/server-access.log" \
  >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
wait_for "http://127.0.0.1:$SERVER_PORT/"

NGINX_PORT=$(free_port)
"$SERVER" --content "$CONTENT" --export "$WORK/export" --host 127.0.0.1 --port "$SERVER_PORT" \
  --front-port "$NGINX_PORT" --base-url "http://127.0.0.1:$NGINX_PORT" >/dev/null
cat >"$WORK/nginx-main.conf" <<CONF
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 4096; }
http {
    access_log $WORK/nginx-access.log;
    client_body_temp_path $WORK/client_body;
    proxy_temp_path $WORK/proxy;
    fastcgi_temp_path $WORK/fastcgi;
    uwsgi_temp_path $WORK/uwsgi;
    scgi_temp_path $WORK/scgi;
    include $WORK/export/nginx.conf;
}
CONF
nginx -p "$WORK" -e "$WORK/nginx-error.log" -c "$WORK/nginx-main.conf" -g 'daemon off;' &
NGINX_PID=$!
wait_for "http://127.0.0.1:$NGINX_PORT/"
say "server on $SERVER_PORT (defaults), nginx on $NGINX_PORT (the export's front)"

: >"$WORK/runs"
for round in $(seq "$ROUNDS"); do
  for mode in heads readers; do
    order="server nginx"
    [ $((round % 2)) -eq 0 ] && order="nginx server"
    for side in $order; do
      port=$SERVER_PORT pid=$SERVER_PID
      [ "$side" = nginx ] && port=$NGINX_PORT pid=$NGINX_PID
      result=$(timeout 120 python3 bench/support/slow_clients.py "$port" "$mode" "$CLIENTS" "$ADDRESSES" \
        "$SECONDS_EACH" "$pid" "$PICTURE")
      echo "   round $round  $mode  $side  $result"
      echo "$mode $side $result" >>"$WORK/runs"
      sleep 2  # the connections of this run close before the next
    done
  done
done

say "summary: $CLIENTS slow clients from $ADDRESSES addresses for ${SECONDS_EACH}s, $ROUNDS rounds, probes every 250 ms"
python3 - "$WORK/runs" <<'PY'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    mode, side, result = line.split(" ", 2)
    runs.setdefault((mode, side), []).append(json.loads(result))
def spread(values):
    return f"{statistics.median(values):.1f} ({min(values):.1f}-{max(values):.1f})"
for (mode, side), results in sorted(runs.items()):
    worst = [r["max_ms"] for r in results]
    failed = sum(r["failed"] + r["after_failed"] for r in results)
    verdict = "met" if max(worst) < 1000 and failed == 0 else "MISSED"
    memory = f"; peak memory {spread([r['peak_rss_mib'] for r in results])} MiB" if side == "server" else ""
    print(f"   {mode:8s} {side:6s} probe median {spread([r['median_ms'] for r in results])} ms, "
          f"worst {spread(worst)} ms, after {spread([r['after_max_ms'] for r in results])} ms, "
          f"{failed} failed{memory}; goal every probe < 1 s: {verdict}")
PY
