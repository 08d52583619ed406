<?php
// The plain PHP + SQLite registry an operator might deploy: one SQLite file
// in WAL mode, a connection per request, prepared statements.
function db() {
    $db = new SQLite3(getenv('REGISTRY_DB'));
    $db->busyTimeout(5000);
    $db->exec('PRAGMA journal_mode=WAL');
    $db->exec('PRAGMA synchronous=NORMAL');
    return $db;
}
function field($k) { return isset($_POST[$k]) ? $_POST[$k] : null; }
function ints($ks) { foreach ($ks as $k) { $v = field($k); if ($v === null || !preg_match('/^-?[0-9]+$/', $v)) { echo "0"; exit; } } }
function rows($res) { $out = []; while ($r = $res->fetchArray(SQLITE3_ASSOC)) { $out[] = $r; } return $out; }
function record($r) {
    return ['alias' => $r['alias'], 'player_name' => $r['player_name'], 'fighter_name' => $r['fighter_name'],
            'power' => (int)$r['power'], 'strength' => (int)$r['strength'], 'speed' => (float)$r['speed'],
            'level' => (int)$r['level'], 'fighternumber' => (int)$r['fighternumber'], 'powercount' => (int)$r['powercount'],
            'win' => (int)$r['win'], 'loss' => (int)$r['loss']];
}
