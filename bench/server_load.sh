#!/usr/bin/env bash
# Load on the content server against nginx serving the same content as the
# static export's front (jigsaw-content-server --export), both on loopback: the feed
# (/feed.php?cat=1), the feed gzipped (Accept-Encoding: gzip), a ~100 kB and a
# ~200 kB picture, each under bounded wrk runs with both access logs written to
# files; then the feed from 1000 keep-alive clients of one address (a NAT, a
# proxy). The two take turns over ROUNDS rounds (who goes first alternates), and
# each target's ratio server/nginx is given as the median of the rounds with its
# min-max (goals: the feed at least 0.8, the rest 0.5; no errors). For the 1000
# clients nginx runs without the front's per-address connection cap, which would
# refuse all but 64 of them.
#
# Usage: bash bench/server_load.sh
#   ROUNDS=3 DURATION=5s THREADS=2 CONNECTIONS=16 CROWD=1000 NGINX_WORKERS=auto to change the runs;
#   SERVER=path/to/jigsaw-content-server to measure another build.
# Measures the build it is given and never builds: make the release build first
# (bash scripts/build.sh release content_server_app). Needs nginx, wrk, curl and
# ImageMagick's convert (scripts/install-deps.sh installs them); the pictures are
# drawn in a temp folder, and our nginx runs from a temp prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${ROUNDS:-3}
DURATION=${DURATION:-5s}
THREADS=${THREADS:-2}
CONNECTIONS=${CONNECTIONS:-16}
CROWD=${CROWD:-1000}
NGINX_WORKERS=${NGINX_WORKERS:-auto}
SERVER=${SERVER:-build/release/server/jigsaw-content-server}

say() { echo "== $*"; }

for tool in nginx wrk curl convert python3; do
  command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin" command -v "$tool" >/dev/null ||
    { echo "needs $tool (bash scripts/install-deps.sh)" >&2; exit 1; }
done
PATH="$PATH:/usr/sbin"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true  # the crowd and its yardstick hold over a thousand sockets
[ -x "$SERVER" ] || { echo "no $SERVER: build it first (bash scripts/build.sh release content_server_app)" >&2; exit 1; }

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

WORK=$(mktemp -d)
chmod 755 "$WORK"  # nginx's workers (nobody, under root) read the export
SERVER_PID=
NGINX_PID=
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

wait_for() {  # url
  for _ in $(seq 100); do
    curl -s -o /dev/null "$1" && return 0
    sleep 0.05
  done
  echo "nothing answers at $1" >&2
  exit 1
}

# A picture of about `kb` kilobytes: plasma noise compresses badly, so the size
# follows the pixel count.
draw() {  # file width height
  convert -seed 7 -size "$2x$3" plasma:fractal -quality 88 "$1"
}

make_content() {
  CONTENT=$WORK/content
  mkdir -p "$CONTENT/1-other"
  draw "$CONTENT/1-other/picture-100k.jpg" 620 400
  draw "$CONTENT/1-other/picture-200k.jpg" 900 580
  for i in $(seq 1 10); do draw "$CONTENT/1-other/small-$i.jpg" 64 40; done
  PICTURE_100=/pictures/1-other/picture-100k.jpg
  PICTURE_200=/pictures/1-other/picture-200k.jpg
  say "content: the feed of $(ls "$CONTENT/1-other" | wc -l) pictures, $(stat -c %s "$CONTENT${PICTURE_100#/pictures}") and $(stat -c %s "$CONTENT${PICTURE_200#/pictures}") byte pictures"
}

start_server() {
  SERVER_PORT=$(free_port)
  say "starting $SERVER on 127.0.0.1:$SERVER_PORT"
  "$SERVER" --content "$CONTENT" --host 127.0.0.1 --port "$SERVER_PORT" \
    --access-log "$WORK/server-access.log" >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  wait_for "http://127.0.0.1:$SERVER_PORT/"
}

# The export's own front configuration, as it is; only the prefix paths around it are ours.
start_nginx() {
  NGINX_PORT=$(free_port)
  say "exporting for nginx (workers: $NGINX_WORKERS) on 127.0.0.1:$NGINX_PORT"
  "$SERVER" --content "$CONTENT" --export "$WORK/export" --host 127.0.0.1 --port "$SERVER_PORT" \
    --front-port "$NGINX_PORT" --base-url "http://127.0.0.1:$NGINX_PORT" | sed 's/^/   /'
  cat >"$WORK/nginx-main.conf" <<CONF
worker_processes $NGINX_WORKERS;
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
    include $WORK/export/nginx-bench.conf;
}
CONF
  # The crowd's yardstick: the same front without its per-address connection cap.
  sed 's/^\( *\)limit_conn jigsaw_connections [0-9]*;/\1# (no per-address connection cap for the bench)/' \
    "$WORK/export/nginx.conf" >"$WORK/export/nginx-bench.conf"
  nginx -t -q -p "$WORK" -e "$WORK/nginx-error.log" -c "$WORK/nginx-main.conf"
  nginx -p "$WORK" -e "$WORK/nginx-error.log" -c "$WORK/nginx-main.conf" -g 'daemon off;' &
  NGINX_PID=$!
  wait_for "http://127.0.0.1:$NGINX_PORT/"
}

check_answers() {
  say "checking that both answer the same"
  for path in "$PICTURE_100" "$PICTURE_200"; do
    cmp -s "$CONTENT${path#/pictures}" <(curl -s "http://127.0.0.1:$SERVER_PORT$path") &&
      cmp -s "$CONTENT${path#/pictures}" <(curl -s "http://127.0.0.1:$NGINX_PORT$path") ||
      { echo "   $path differs" >&2; exit 1; }
  done
  for port in "$SERVER_PORT" "$NGINX_PORT"; do
    curl -s "http://127.0.0.1:$port/feed.php?cat=1" | python3 -c 'import json, sys; json.load(sys.stdin)' ||
      { echo "   no feed from port $port" >&2; exit 1; }
  done
  echo "   pictures byte for byte, feeds parse"
}

# One bounded wrk run: prints "<requests/s> <errors>".
load() {  # url [connections [threads [header]]]
  local out
  local header=()
  [ -n "${4:-}" ] && header=(-H "$4")
  out=$(timeout 120 wrk -t"${3:-$THREADS}" -c"${2:-$CONNECTIONS}" -d"$DURATION" "${header[@]}" "$1")
  awk '
    /^Requests\/sec:/ { rps = $2 }
    /Socket errors:/ { gsub(/,/, ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx or 3xx responses:/ { errors += $NF }
    END { printf "%.0f %d\n", rps, errors }' <<<"$out"
}

run_rounds() {
  : >"$WORK/runs"
  for round in $(seq "$ROUNDS"); do
    for target in "feed /feed.php?cat=1" "feed-gzip /feed.php?cat=1" "picture-100k $PICTURE_100" \
                  "picture-200k $PICTURE_200" "crowd-$CROWD /feed.php?cat=1"; do
      set -- $target
      local order="server nginx"
      [ $((round % 2)) -eq 0 ] && order="nginx server"
      local connections=$CONNECTIONS threads=$THREADS header=
      [ "$1" = feed-gzip ] && header="Accept-Encoding: gzip"
      [ "$1" = "crowd-$CROWD" ] && connections=$CROWD threads=4
      for side in $order; do
        local port=$SERVER_PORT
        [ "$side" = nginx ] && port=$NGINX_PORT
        read -r rps errors < <(load "http://127.0.0.1:$port$2" "$connections" "$threads" "$header")
        printf '   round %d  %-13s %-6s %8d requests/s  %d errors\n' "$round" "$1" "$side" "$rps" "$errors"
        echo "$round $1 $side $rps $errors" >>"$WORK/runs"
      done
    done
  done
}

summarize() {
  say "summary: server / nginx (workers: $NGINX_WORKERS), $ROUNDS rounds of wrk -t$THREADS -c$CONNECTIONS -d$DURATION"
  python3 - "$WORK/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    rnd, target, side, rps, errors = line.split()
    runs.setdefault(target, {}).setdefault(rnd, {})[side] = (float(rps), int(errors))
for target, rounds in runs.items():
    ratios = [r["server"][0] / r["nginx"][0] for r in rounds.values() if r["nginx"][0] > 0]
    errors = sum(r[side][1] for r in rounds.values() for side in r)
    server = statistics.median(r["server"][0] for r in rounds.values())
    nginx = statistics.median(r["nginx"][0] for r in rounds.values())
    median = statistics.median(ratios)
    goal = 0.8 if target.startswith("feed") else 0.5
    verdict = "met" if median >= goal and errors == 0 else "MISSED"
    print(f"   {target:13s} {median:5.2f}x (min {min(ratios):.2f}, max {max(ratios):.2f}); "
          f"server {server:.0f}/s, nginx {nginx:.0f}/s; {errors} errors; goal >= {goal}: {verdict}")
PY
}

make_content
start_server
start_nginx
check_answers
run_rounds
summarize
