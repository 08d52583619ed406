#!/bin/sh
# The registry against a plain PHP + SQLite registry (the four scripts in
# www/, behind nginx + php-fpm, as an operator might deploy it), measured in
# one run: wrk 4 threads x 64 keep-alive TLS connections x 10 s, lists and
# first uploads, 10,000 seeded fighters each, and the registry also on a
# throw-away PostgreSQL. Prints req/s, p50/p99, the load average and each
# server's CPU time per request. A measuring tool, not a test: it needs
# root (nginx, php-fpm and PostgreSQL run as root or postgres) and
#   apt-get install wrk nginx php-fpm php-sqlite3 postgresql
# Only 127.0.0.1 is used (ports 18432, 18443, 18444).
#
#   bench/php_registry/run-comparison.sh build/vornakeltrix-registry build/bench/bench_registry [LABEL]
#
# DUR=5s shortens the runs; WORK sets where the databases and logs go.
set -eu
REG=$(realpath "$1"); SEED=$(realpath "$2"); LABEL=${3:-run}
D=$(cd "$(dirname "$0")" && pwd)
W=${WORK:-/tmp/vk-registry-compare}/$LABEL
DUR=${DUR:-10s}
rm -rf "$W"; mkdir -p "$W/tmp"
for f in nginx.conf php-fpm.conf; do sed "s|@WORK@|$W|g; s|@DIR@|$D|g" "$D/$f.in" > "$W/$f"; done
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$W/key.pem" -out "$W/cert.pem" \
  -days 2 -subj /CN=localhost >/dev/null 2>&1

summary() { # name file
  rps=$(awk '/Requests\/sec/ {print $2}' "$2")
  p50=$(awk '$1=="50%" {print $2}' "$2"); p99=$(awk '$1=="99%" {print $2}' "$2")
  errs=$(grep -E "Non-2xx|Socket errors" "$2" | tr '\n' ' ')
  echo "$1 req/s=$rps p50=$p50 p99=$p99 load=$(cut -d' ' -f1-3 /proc/loadavg) $errs" | tee -a "$W/summary.txt"
}
ticks() { t=0; for p in $PIDS; do [ -r /proc/$p/stat ] && t=$((t + $(awk '{print $14+$15}' /proc/$p/stat))); done; echo $t; }
run() { # name port script   (PIDS: the server's processes, for its CPU time)
  t0=$(ticks)
  wrk -t4 -c64 -d"$DUR" --latency -s "$D/$3" https://127.0.0.1:$2 > "$W/$1.txt" 2>&1 || true
  t1=$(ticks)
  n=$(awk '/requests in/ {print $1}' "$W/$1.txt")
  summary "$1" "$W/$1.txt"
  echo "  server CPU: $(( (t1 - t0) * 10 )) ms for $n requests, $(( (t1 - t0) * 10000 / (n + 1) )) us a request" | tee -a "$W/summary.txt"
}

php "$D/seed.php" "$W/php.db" >/dev/null
"$SEED" --seed "sqlite:$W/ours.db" >/dev/null
php-fpm8.2 -R -y "$W/php-fpm.conf"
nginx -c "$W/nginx.conf"
"$REG" --listen 127.0.0.1:18443 --db "sqlite:$W/ours.db" --cert "$W/cert.pem" --key "$W/key.pem" \
  --device-rate 0 --address-rate 0 >"$W/ours.log" 2>&1 &
OURS=$!
sleep 1
PHP="$(pgrep -f 'php-fpm: pool registry' | tr '\n' ' ') $(pgrep -f 'nginx: worker' | tr '\n' ' ')"
PIDS=$PHP; run php-list 18444 list.lua
PIDS=$OURS; run ours-sqlite-list 18443 list.lua
PIDS=$PHP; run php-upload 18444 upload.lua
PIDS=$OURS; run ours-sqlite-upload 18443 upload.lua
kill $OURS; wait $OURS 2>/dev/null || true
kill "$(cat "$W/nginx.pid")" "$(cat "$W/php-fpm.pid")" 2>/dev/null || true

PG=$(ls -d /usr/lib/postgresql/*/bin | tail -1)
mkdir -p "$W/pg"; chown postgres "$W/pg"
runuser -u postgres -- "$PG/initdb" -D "$W/pg/data" -A trust -U vk -E UTF8 >/dev/null
runuser -u postgres -- "$PG/pg_ctl" -D "$W/pg/data" -o "-k $W/pg -p 18432 -c listen_addresses=127.0.0.1 -c max_connections=200" \
  -l "$W/pg/log" -w start >/dev/null
URL=postgresql://vk@127.0.0.1:18432/postgres
"$SEED" --seed $URL >/dev/null
"$REG" --listen 127.0.0.1:18443 --db $URL --cert "$W/cert.pem" --key "$W/key.pem" --device-rate 0 --address-rate 0 \
  >"$W/ours-pg.log" 2>&1 &
OURS=$!
sleep 1
PIDS=$OURS; run ours-pg-list 18443 list.lua
PIDS=$OURS; run ours-pg-upload 18443 upload.lua
kill $OURS; wait $OURS 2>/dev/null || true
runuser -u postgres -- "$PG/pg_ctl" -D "$W/pg/data" -m fast -w stop >/dev/null
rm -rf "$W/pg"
echo "---"; cat "$W/summary.txt"
