#!/usr/bin/env bash
# Builds the programs and starts the client from build/stage. Without a
# desktop (no DISPLAY and no WAYLAND_DISPLAY) it runs on a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
stage="$root/build/stage"
cd "$stage"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop found: running on a virtual X server (xvfb-run)."
    exec xvfb-run -a "$stage/kestrelchatline" "$@"
fi
exec "$stage/kestrelchatline" "$@"
