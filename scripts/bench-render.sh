#!/bin/sh
# The fight-frame benchmark as it is judged: 1280x720 under a virtual display,
# software rendering on two pinned cores (the rasteriser makes one thread per
# core it may use). bench-render.sh [BUILD_DIR] [benchmark flags...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift
bin="$build/bench/bench_render"
[ -x "$bin" ] || { echo "bench-render.sh: $bin is not built (make build)" >&2; exit 1; }
# The last two cores this process may run on.
cores=$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-2:])))')
echo "bench_render on cores $cores"
SDL_AUDIODRIVER=dummy VK_XVFB_SCREEN=1280x720x24 exec "$here/with-xvfb.sh" taskset -c "$cores" "$bin" "$@"
