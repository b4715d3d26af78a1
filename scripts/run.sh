#!/usr/bin/env bash
# Builds the programs, starts a local directory server (unless one already
# listens on 127.0.0.1:7515) and runs the client from build/stage; the server
# stops when the client ends.
#
#   ./scripts/run.sh        one client, the installation in build/stage
#   ./scripts/run.sh 3      three clients on one machine, each with its own
#                           installation in build/run/client-N, bound to 127.0.0.(N+1)
#
# Without a desktop (no DISPLAY and no WAYLAND_DISPLAY) everything runs on a
# virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
count="${1:-1}"
if ! [[ "$count" =~ ^[1-9]$ ]]; then
    echo "usage: $0 [number of clients, 1 to 9]" >&2
    exit 2
fi

if [ -z "${KESTREL_RUN_BUILT:-}" ]; then
    "$root/scripts/build.sh"
fi
stage="$root/build/stage"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop found: running on a virtual X server (xvfb-run)."
    KESTREL_RUN_BUILT=1 exec xvfb-run -a "$0" "$@"
fi

server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! (exec 3<>/dev/tcp/127.0.0.1/7515) 2>/dev/null; then
    "$stage/kestrel-directory" --listen 127.0.0.1:7515 &
    server_pid=$!
    for _ in $(seq 50); do
        (exec 3<>/dev/tcp/127.0.0.1/7515) 2>/dev/null && break
        sleep 0.1
    done
fi

if [ "$count" = 1 ]; then
    (cd "$stage" && "$stage/kestrelchatline")
    exit
fi

# Several clients on one machine: each is a complete installation of its own,
# listening for peers on its own loopback address.
pids=()
for n in $(seq "$count"); do
    dir="$root/build/run/client-$n"
    mkdir -p "$dir"
    find "$stage" -maxdepth 1 -type f -exec cp -u {} "$dir/" \;
    config="$dir/Kestrelchatline Configuration"
    if [ ! -d "$config" ]; then
        cp -r "$root/install/Kestrelchatline Configuration" "$config"
        sed -i "s/^bind=.*/bind=127.0.0.$((n + 1))\r/" "$config/startup.ini"
    fi
    (cd "$dir" && "$dir/kestrelchatline") &
    pids+=($!)
done
wait "${pids[@]}"
