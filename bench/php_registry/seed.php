<?php
// The same 10,000 fighters as bench_registry --seed: device "bench-device-N".
$db = new SQLite3($argv[1]);
$db->exec('PRAGMA journal_mode=WAL');
$db->exec('CREATE TABLE IF NOT EXISTS players(name TEXT PRIMARY KEY, alias TEXT NOT NULL)');
$db->exec('CREATE TABLE IF NOT EXISTS fighters(player_name TEXT NOT NULL, fighter_name TEXT NOT NULL, alias TEXT NOT NULL,
  power INTEGER, strength INTEGER, speed REAL, level INTEGER, fighternumber INTEGER, powercount INTEGER, win INTEGER, loss INTEGER,
  active_at INTEGER, PRIMARY KEY(player_name, fighter_name))');
$db->exec('CREATE INDEX IF NOT EXISTS fighters_level ON fighters(level, active_at)');
$db->exec('BEGIN');
$st = $db->prepare('INSERT OR REPLACE INTO fighters VALUES(:n, :f, :a, :p, :s, 1.0, :l, :fn, 0, :w, 3, :t)');
for ($i = 0; $i < 10000; $i++) {
    $level = 1 + ($i * 7919) % 40;
    $st->bindValue(':n', "bench-device-$i"); $st->bindValue(':f', 'Fighter ' . ($i % 14)); $st->bindValue(':a', "Player $i");
    $st->bindValue(':p', min(80, 4 * $level)); $st->bindValue(':s', min(20, $level)); $st->bindValue(':l', $level);
    $st->bindValue(':fn', $i % 14); $st->bindValue(':w', $level + 2); $st->bindValue(':t', 1700000000000 + $i);
    $st->execute(); $st->reset();
}
$db->exec('COMMIT');
echo "seeded 10000 fighters\n";
