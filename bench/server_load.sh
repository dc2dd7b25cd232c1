#!/usr/bin/env bash
# Load on the content server against nginx serving the same content as a static
# export (content_server --export): the feed (/feed.php?cat=1) and one picture,
# each under a bounded wrk run on loopback. Prints requests/s and errors of
# each, and the ratio server/nginx (goal: at least 0.5, no errors).
#
# Usage: bash bench/server_load.sh
#   DURATION=10s THREADS=2 CONNECTIONS=16 NGINX_WORKERS=auto to change the runs;
#   SERVER=path/to/content_server to use another build.
# Needs the release build (builds content_server if missing), nginx and wrk
# (installed from Debian when missing; nginx's own service is stopped and
# disabled right after, and our nginx runs from a temp folder).
set -euo pipefail
cd "$(dirname "$0")/.."

DURATION=${DURATION:-10s}
THREADS=${THREADS:-2}
CONNECTIONS=${CONNECTIONS:-16}
NGINX_WORKERS=${NGINX_WORKERS:-auto}
SERVER=${SERVER:-build/release/server/content_server}  # or a content_server built elsewhere
CONTENT=content

say() { echo "== $*"; }

install_tools() {
  local missing=()
  command -v nginx >/dev/null || missing+=(nginx)
  command -v wrk >/dev/null || missing+=(wrk)
  command -v curl >/dev/null || missing+=(curl)
  [ ${#missing[@]} -eq 0 ] && return
  say "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >/dev/null
  # The package starts a system nginx on port 80; we want only our own.
  service nginx stop >/dev/null 2>&1 || true
  update-rc.d nginx disable >/dev/null 2>&1 || true
}

build_server() {
  [ -x "$SERVER" ] && return
  say "building $SERVER (release)"
  cmake --preset release >/dev/null
  cmake --build --preset release --target content_server_app
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

WORK=$(mktemp -d)
# nginx's workers run as nobody: they must be able to read the export.
chmod 755 "$WORK"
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

start_server() {
  say "starting $SERVER on 127.0.0.1 (a free port) over $CONTENT/"
  "$SERVER" --content "$CONTENT" --host 127.0.0.1 --port 0 >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do
    SERVER_PORT=$(sed -n 's/.* on 127\.0\.0\.1:\([0-9]*\);.*/\1/p' "$WORK/server.log" | head -1)
    [ -n "$SERVER_PORT" ] && break
    sleep 0.05
  done
  [ -n "$SERVER_PORT" ] || { cat "$WORK/server.log" >&2; exit 1; }
  wait_for "http://127.0.0.1:$SERVER_PORT/"
  echo "   listening on port $SERVER_PORT (requests logged to a temp file)"
}

# The export's nginx.conf is a server block listening on every address; ours
# listens on loopback only and keeps its pid, logs and temp files in $WORK.
start_nginx() {
  NGINX_PORT=$(free_port)
  say "exporting $CONTENT/ to a temp folder for nginx on 127.0.0.1:$NGINX_PORT"
  "$SERVER" --content "$CONTENT" --export "$WORK/export" --host 127.0.0.1 --port "$NGINX_PORT" \
    --base-url "http://127.0.0.1:$NGINX_PORT/pictures" | sed 's/^/   /'
  sed "s/^\( *\)listen $NGINX_PORT;/\1listen 127.0.0.1:$NGINX_PORT;/" "$WORK/export/nginx.conf" >"$WORK/server.conf"
  grep -q "listen 127.0.0.1:$NGINX_PORT;" "$WORK/server.conf" || { echo "unexpected listen line in nginx.conf" >&2; exit 1; }
  cat >"$WORK/nginx-main.conf" <<EOF
worker_processes $NGINX_WORKERS;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $WORK/client_body;
    proxy_temp_path $WORK/proxy;
    fastcgi_temp_path $WORK/fastcgi;
    uwsgi_temp_path $WORK/uwsgi;
    scgi_temp_path $WORK/scgi;
    include $WORK/server.conf;
}
EOF
  say "starting nginx (workers: $NGINX_WORKERS) with the exported server block"
  nginx -t -q -p "$WORK" -e "$WORK/nginx-error.log" -c "$WORK/nginx-main.conf"
  nginx -p "$WORK" -e "$WORK/nginx-error.log" -c "$WORK/nginx-main.conf" -g 'daemon off;' &
  NGINX_PID=$!
  wait_for "http://127.0.0.1:$NGINX_PORT/"
}

# Answers the game relies on, from both: status and content type.
check() {  # label url expected-status
  local got
  got=$(curl -s -o "$WORK/body" -w '%{http_code} %{content_type}' "$2")
  printf '   %-34s %s' "$1" "$got"
  if [ "${got%% *}" != "$3" ]; then echo "   <- expected $3"; CHECKS_FAILED=1; else echo; fi
}

check_answers() {
  CHECKS_FAILED=0
  say "checking the answers of both"
  for side in "server $SERVER_PORT" "nginx $NGINX_PORT"; do
    set -- $side
    local base="http://127.0.0.1:$2"
    check "$1 /feed.php?cat=1" "$base/feed.php?cat=1" 200
    check "$1 /feed.php?cat=999" "$base/feed.php?cat=999" 404
    check "$1 /feed.php?cat=x" "$base/feed.php?cat=x" 400
    check "$1 $PICTURE" "$base$PICTURE" 200
  done
  curl -s "http://127.0.0.1:$NGINX_PORT/feed.php?cat=1" | python3 -c '
import json, sys
feed = json.load(sys.stdin)
print("   nginx feed parses as JSON:", type(feed).__name__, "of", len(feed), "entries")' || CHECKS_FAILED=1
  cmp -s "$CONTENT${PICTURE#/pictures}" <(curl -s "http://127.0.0.1:$NGINX_PORT$PICTURE") &&
    cmp -s "$CONTENT${PICTURE#/pictures}" <(curl -s "http://127.0.0.1:$SERVER_PORT$PICTURE") &&
    echo "   the picture comes back byte for byte from both" || { echo "   picture bytes differ"; CHECKS_FAILED=1; }
  [ "$CHECKS_FAILED" = 0 ] || echo "   SOME ANSWERS ARE WRONG (see above)"
}

# One bounded wrk run; sets RPS and ERRORS (socket errors plus non-2xx/3xx).
load() {  # label url
  local out
  out=$(timeout 60 wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" "$2")
  RPS=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  local socket non2xx
  socket=$(sed -n 's/.*Socket errors: connect \([0-9]*\), read \([0-9]*\), write \([0-9]*\), timeout \([0-9]*\).*/\1 \2 \3 \4/p' <<<"$out" |
    awk '{print $1+$2+$3+$4}')
  non2xx=$(awk '/Non-2xx or 3xx responses:/ {print $NF}' <<<"$out")
  ERRORS=$(( ${socket:-0} + ${non2xx:-0} ))
  printf '   %-28s %10.0f requests/s  %6d errors  (%s)\n' "$1" "$RPS" "$ERRORS" \
    "$(awk '/Latency/ {print "latency avg " $2 ", max " $4}' <<<"$out")"
}

compare() {  # label path
  say "wrk -t$THREADS -c$CONNECTIONS -d$DURATION: $1"
  load "server $2" "http://127.0.0.1:$SERVER_PORT$2"
  local server_rps=$RPS server_errors=$ERRORS
  load "nginx $2" "http://127.0.0.1:$NGINX_PORT$2"
  local nginx_rps=$RPS nginx_errors=$ERRORS
  awk -v s="$server_rps" -v n="$nginx_rps" -v e=$((server_errors + nginx_errors)) -v l="$1" 'BEGIN {
    r = n > 0 ? s / n : 0
    printf "   %-28s %10.2f x  (goal >= 0.5, no errors): %s\n", l ": server / nginx", r,
      (r >= 0.5 && e == 0) ? "met" : "MISSED" }' | tee -a "$WORK/summary"
}

install_tools
build_server
PICTURE=/pictures/$(cd "$CONTENT" && ls -d 1-*/ | head -1)
PICTURE=$PICTURE$(cd "$CONTENT${PICTURE#/pictures}" && ls ./*.jpg | head -1 | sed 's|^\./||')
start_server
start_nginx
check_answers
compare "feed" "/feed.php?cat=1"
compare "picture ($(stat -c %s "$CONTENT${PICTURE#/pictures}") bytes)" "$PICTURE"
say "summary"
cat "$WORK/summary"
