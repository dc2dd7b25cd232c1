#!/usr/bin/env bash
# Clicks per second the content server stores and acknowledges: the SQLite file
# (the embedded default) against PostgreSQL (a scratch cluster started here on a
# free loopback port, fsync on as deployed; the server commits with
# synchronous_commit off, as durable as the SQLite store). Bounded wrk runs of GET
# /api/click.php on one instance; the two take turns over ROUNDS rounds; medians
# with min-max, and the count stored checked against the "OK" answers wrk saw.
#
# Usage: bash bench/server_clicks.sh   (ROUNDS=3 DURATION=5s THREADS=2 CONNECTIONS=16)
# Measures the release build as it is (bash scripts/build.sh release content_server_app);
# needs wrk, curl, python3 and PostgreSQL's initdb and pg_ctl (scripts/install-deps.sh).
# As root, PostgreSQL runs as "nobody".
set -euo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${ROUNDS:-3}
DURATION=${DURATION:-5s}
THREADS=${THREADS:-2}
CONNECTIONS=${CONNECTIONS:-16}
SERVER=${SERVER:-build/release/server/jigsaw-content-server}
PGBIN=$(dirname "$(ls /usr/lib/postgresql/*/bin/initdb 2>/dev/null | tail -1)")
for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (bash scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$PGBIN/initdb" ] || { echo "needs PostgreSQL (bash scripts/install-deps.sh)" >&2; exit 1; }
[ -x "$SERVER" ] || { echo "no $SERVER: build it first (bash scripts/build.sh release content_server_app)" >&2; exit 1; }

say() { echo "== $*"; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_for() { for _ in $(seq 100); do curl -s -o /dev/null "$1" && return 0; sleep 0.05; done; echo "nothing at $1" >&2; exit 1; }
as_db() { if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }

WORK=$(mktemp -d)
chmod 755 "$WORK"
SERVER_PID= PG_STARTED=
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -n "$PG_STARTED" ] && as_db "$PGBIN/pg_ctl" -D "$WORK/pg" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

CONTENT=$WORK/content
mkdir -p "$CONTENT/promo/com.pebblepine.letterlanterns"
cat >"$CONTENT/promo/com.pebblepine.letterlanterns/promo.json" <<'JSON'
{"title": "Letter Lanterns", "description": "Words in lanterns", "clickURL": "market://details?id=com.pebblepine.letterlanterns",
 "animateImage": true, "animateButton": false, "storeButton": true}
JSON
printf '\xff\xd8\xff image' >"$CONTENT/promo/com.pebblepine.letterlanterns/image.jpg"
printf '\x89PNG\r\n\x1a\n icon' >"$CONTENT/promo/com.pebblepine.letterlanterns/icon.png"
CLICK="/api/click.php?pid=com.pebblepine.jigsawtrails&target=com.pebblepine.letterlanterns"

mkdir -p "$WORK/pg" "$WORK/pg-sockets"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$WORK/pg" "$WORK/pg-sockets"
chmod 700 "$WORK/pg"
as_db "$PGBIN/initdb" -D "$WORK/pg" -U jigsaw -A trust -E UTF8 >"$WORK/initdb.log" 2>&1
PG_PORT=$(free_port)
touch "$WORK/pg.log" && chmod 666 "$WORK/pg.log"
as_db "$PGBIN/pg_ctl" -D "$WORK/pg" -l "$WORK/pg.log" -w -t 20 \
  -o "-p $PG_PORT -k $WORK/pg-sockets -c listen_addresses=127.0.0.1" start >/dev/null
PG_STARTED=1
say "PostgreSQL $("$PGBIN/postgres" --version | awk '{print $3}') on 127.0.0.1:$PG_PORT (fsync on)"

stored() {  # port: the count /api/stats shows
  curl -s "http://127.0.0.1:$1/api/stats" | python3 -c 'import json, sys; print(json.load(sys.stdin)["clicks"].get("com.pebblepine.letterlanterns", 0))'
}

run() {  # store label
  local port
  port=$(free_port)
  "$SERVER" --content "$CONTENT" --host 127.0.0.1 --port "$port" --stats "$1" --access-log /dev/null \
    >"$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  wait_for "http://127.0.0.1:$port/"
  local before after out rps ok
  before=$(stored "$port")
  out=$(timeout 120 wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" "http://127.0.0.1:$port$CLICK")
  after=$(stored "$port")
  kill "$SERVER_PID" && wait "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=
  rps=$(awk '/^Requests\/sec:/ { print int($2) }' <<<"$out")
  ok=$(awk '/requests in/ { print $1 }' <<<"$out")
  local bad
  bad=$(awk '/Non-2xx or 3xx responses:/ { print $NF }' <<<"$out")
  bad=${bad:-0}
  printf '   %-10s %8d clicks/s  %d answered, %d stored, %d refused\n' "$2" "$rps" "$((ok - bad))" "$((after - before))" "$bad"
  echo "$2 $rps $((ok - bad)) $((after - before))" >>"$WORK/runs"
}

: >"$WORK/runs"
for round in $(seq "$ROUNDS"); do
  echo "   round $round"
  if [ $((round % 2)) -eq 1 ]; then
    run "$WORK/clicks.sqlite" sqlite
    run "postgresql://jigsaw@127.0.0.1:$PG_PORT/postgres" postgresql
  else
    run "postgresql://jigsaw@127.0.0.1:$PG_PORT/postgres" postgresql
    run "$WORK/clicks.sqlite" sqlite
  fi
done

say "summary: $ROUNDS rounds of wrk -t$THREADS -c$CONNECTIONS -d$DURATION on /api/click.php"
python3 - "$WORK/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    store, rps, answered, stored = line.split()
    runs.setdefault(store, []).append((int(rps), int(answered), int(stored)))
for store, results in runs.items():
    rates = [r[0] for r in results]
    # wrk may count an answer whose click was stored as it stopped, never the reverse
    exact = all(0 <= r[2] - r[1] <= 16 * 2 for r in results)
    print(f"   {store:10s} {statistics.median(rates):.0f} clicks/s (min {min(rates)}, max {max(rates)}); "
          f"stored vs answered: {'every answered click stored' if exact else 'MISMATCH'}")
PY
