# Shell helpers for the window benches (sourced): the content the menu shows and the server that
# serves it. Needs $game, $server and a fail function from the script that sources it.

# Makes 8 pictures of 1920x1080 under WORK/content (ImageMagick) and puts the first into the
# cache of WORK/puzzle-data as the 108-piece puzzle's picture.
make_bench_pictures() {
    local work=$1 seed
    echo "==> making 8 pictures of 1920x1080 for the menu, the first also for the puzzle (ImageMagick)"
    mkdir -p "$work/content/1-other"
    for seed in 1 2 3 4 5 6 7 8; do
        convert -size 1920x1080 -seed "$seed" plasma:fractal -blur 0x2 -quality 90 "$work/content/1-other/picture-$seed.jpg"
    done
    "$game" --put-picture "$work/content/1-other/picture-1.jpg" --pieces 108 --data "$work/puzzle-data" >/dev/null
}

# Starts the content server on WORK/content at a free loopback port; sets port and server_pid.
start_bench_server() {
    local work=$1
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    echo "==> content server on 127.0.0.1:$port"
    "$server" --content "$work/content" --host 127.0.0.1 --port "$port" >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do
        python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
        sleep 0.1
    done
    kill -0 "$server_pid" 2>/dev/null || fail "the content server did not start: $(cat "$work/server.log")"
}

# The whole outer run of a window bench: checks its tools, makes WORK with the pictures and the
# server (both gone at exit), and runs SCRIPT again inside Xvfb as `SCRIPT --in-xvfb WORK PORT`.
run_in_xvfb_with_menu_content() {
    local script=$1 tool
    for tool in xvfb-run convert python3; do
        command -v "$tool" >/dev/null || fail "$tool is needed (apt-get install xvfb imagemagick python3)"
    done
    work=$(mktemp -d)
    server_pid=""
    trap 'cleanup_menu_content' EXIT
    make_bench_pictures "$work"
    start_bench_server "$work"
    xvfb-run -a -s "-screen 0 1280x720x24" bash "$script" --in-xvfb "$work" "$port"
}

cleanup_menu_content() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
