#!/bin/sh
# Runs a command under a virtual display of its own: with-xvfb.sh CMD ARGS...
#
# Xvfb picks a free display number itself (-displayfd) and tells us which,
# so tests that start displays in parallel never share one. (xvfb-run -a
# guesses a free number from the lock files: two runs starting together can
# pick the same one, and the second's program then draws on the first's
# server and loses it when that one stops.)
set -eu
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh command [args...]" >&2; exit 2; }
command -v Xvfb >/dev/null 2>&1 || { echo "with-xvfb.sh: Xvfb is not installed" >&2; exit 127; }
xpid=""
tmp=$(mktemp -d)
trap 'kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; rm -rf "$tmp"' EXIT INT TERM
Xvfb -displayfd 3 -screen 0 "${VK_XVFB_SCREEN:-1280x720x24}" -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xpid=$!
# The display number arrives once the server is ready (a few hundred ms).
i=0
while [ ! -s "$tmp/display" ]; do
    if ! kill -0 "$xpid" 2>/dev/null; then
        echo "with-xvfb.sh: Xvfb did not start:" >&2
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    i=$((i + 1))
    [ "$i" -le 200 ] || { echo "with-xvfb.sh: Xvfb gave no display in 20 s" >&2; exit 1; }
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY
set +e
"$@"
rc=$?
set -e
exit "$rc"
