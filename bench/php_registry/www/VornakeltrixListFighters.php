<?php
// Others' fighters nearest in level to the caller's latest: the rows just
// above and just below from the level index, merged, 50 at most.
require 'db.php';
$name = field('name');
if ($name === null || $name === '') { echo "0"; exit; }
$db = db();
$st = $db->prepare('SELECT level FROM fighters WHERE player_name = :n ORDER BY active_at DESC LIMIT 1');
$st->bindValue(':n', $name);
$r = $st->execute()->fetchArray(SQLITE3_NUM);
$target = $r ? (int)$r[0] : 1;
$up = $db->prepare('SELECT * FROM fighters WHERE level >= :t AND player_name <> :n ORDER BY level ASC, active_at DESC LIMIT 50');
$up->bindValue(':t', $target); $up->bindValue(':n', $name);
$down = $db->prepare('SELECT * FROM fighters WHERE level < :t AND player_name <> :n ORDER BY level DESC, active_at DESC LIMIT 50');
$down->bindValue(':t', $target); $down->bindValue(':n', $name);
$all = array_merge(rows($up->execute()), rows($down->execute()));
usort($all, function ($a, $b) use ($target) {
    $da = abs($a['level'] - $target); $db = abs($b['level'] - $target);
    if ($da != $db) return $da - $db;
    return $b['active_at'] - $a['active_at'];
});
header('Content-Type: application/json');
echo json_encode(['Items' => array_map('record', array_slice($all, 0, 50))]);
