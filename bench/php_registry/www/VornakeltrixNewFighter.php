<?php
require 'db.php';
foreach (['alias', 'name', 'fighter', 'speed'] as $k) { if (field($k) === null || field($k) === '') { echo "0"; exit; } }
ints(['power', 'strength', 'level', 'powercount', 'fighternumber', 'win', 'loss']);
if (!is_numeric(field('speed'))) { echo "0"; exit; }
$db = db();
$st = $db->prepare('INSERT INTO fighters(player_name, fighter_name, alias, power, strength, speed, level, fighternumber, powercount, win, loss, active_at)
  VALUES(:n, :f, :a, :p, :s, :sp, :l, :fn, :pc, :w, :lo, :t)
  ON CONFLICT(player_name, fighter_name) DO UPDATE SET alias = excluded.alias, power = excluded.power, strength = excluded.strength,
  speed = excluded.speed, level = excluded.level, fighternumber = excluded.fighternumber, powercount = excluded.powercount,
  win = excluded.win, loss = excluded.loss, active_at = excluded.active_at');
$st->bindValue(':n', field('name')); $st->bindValue(':f', field('fighter')); $st->bindValue(':a', field('alias'));
$st->bindValue(':p', (int)field('power')); $st->bindValue(':s', (int)field('strength')); $st->bindValue(':sp', (float)field('speed'));
$st->bindValue(':l', (int)field('level')); $st->bindValue(':fn', (int)field('fighternumber')); $st->bindValue(':pc', (int)field('powercount'));
$st->bindValue(':w', (int)field('win')); $st->bindValue(':lo', (int)field('loss')); $st->bindValue(':t', (int)(microtime(true) * 1000));
echo $st->execute() ? "1" : "0";
