#!/bin/sh
# Re-records the replay corpus (tests/replays/corpus) after a deliberate
# change to the fight, and prints which outcomes changed, for review.
#
#   scripts/record_corpus.sh            re-record every entry of the manifest
#   BUILD=build-release scripts/...     use another build folder
#
# Each entry's set-up (the manifest's "setup:" line) is played again by
# vornakeltrix-corpus: the same seeds, brains and scripted pads, so an
# unchanged game records the same bytes. Every new replay is then checked
# with the game's own `--headless --replay FILE --verify`. The new files and
# the manifest with the new outcomes and final hashes replace the old ones;
# the script ends with the old and new outcome of every entry that changed
# (and exits 1 when a fight could not be recorded or does not replay).
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
CORPUS=tests/replays/corpus
# A fixed date, so an unchanged fight gives an unchanged file.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1800000000}
export SOURCE_DATE_EPOCH

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_WERROR=ON >/dev/null
fi
cmake --build "$BUILD" -j4 --target vornakeltrix vornakeltrix-corpus >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
status=0

echo "Recording the corpus from $CORPUS/manifest.txt ..."
"$BUILD/vornakeltrix-corpus" record "$CORPUS/manifest.txt" "$tmp" "$tmp/manifest.txt" || status=1

echo "Checking every new replay with --verify ..."
for f in "$tmp"/*.vkr; do
    [ -e "$f" ] || continue
    if ! "$BUILD/vornakeltrix" --headless --replay "$f" --verify >"$tmp/verify.log" 2>&1; then
        echo "  $(basename "$f") does not verify:"
        sed 's/^/    /' "$tmp/verify.log"
        status=1
    fi
done

# The outcomes and hashes, old against new, entry by entry.
summary() {
    awk '/^\[/{name=$0} /^(outcome|final):/{print name " " $0}' "$1"
}
summary "$CORPUS/manifest.txt" >"$tmp/old.txt"
summary "$tmp/manifest.txt" >"$tmp/new.txt"

# Files of entries the manifest no longer has go; the new ones come in.
for f in "$CORPUS"/*.vkr; do
    [ -e "$f" ] || continue
    name=$(basename "$f" .vkr)
    grep -qx "\[$name\]" "$tmp/manifest.txt" || rm -f "$f"
done
cp "$tmp"/*.vkr "$CORPUS"/ 2>/dev/null || true
cp "$tmp/manifest.txt" "$CORPUS/manifest.txt"

if cmp -s "$tmp/old.txt" "$tmp/new.txt"; then
    echo "No outcome or final hash changed."
else
    echo "Changed (review these before committing):"
    awk 'NR == FNR { k = $1 " " $2; sub(/^[^ ]+ [^ ]+ /, ""); old[k] = $0; next }
         { k = $1 " " $2; v = $0; sub(/^[^ ]+ [^ ]+ /, "", v);
           if (!(k in old)) print "  " k " (new) " v;
           else if (old[k] != v) print "  " k "\n    was: " old[k] "\n    now: " v;
           delete old[k] }
         END { for (k in old) print "  " k " (no longer in the manifest)" }' "$tmp/old.txt" "$tmp/new.txt"
fi
[ "$status" -eq 0 ] || echo "Some fights could not be recorded or do not replay (see above)."
exit "$status"
