<?php
require 'db.php';
$name = field('name'); $alias = field('alias');
if ($name === null || $alias === null || $name === '' || $alias === '') { echo "0"; exit; }
$db = db();
$st = $db->prepare('INSERT INTO players(name, alias) VALUES(:n, :a) ON CONFLICT(name) DO UPDATE SET alias = excluded.alias');
$st->bindValue(':n', $name); $st->bindValue(':a', $alias);
echo $st->execute() ? "1" : "0";
