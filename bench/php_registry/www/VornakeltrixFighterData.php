<?php
require 'db.php';
$name = field('name'); $fighter = field('fighter');
if ($name === null || $fighter === null) { echo "0"; exit; }
$db = db();
$st = $db->prepare('SELECT * FROM fighters WHERE player_name = :n AND fighter_name = :f');
$st->bindValue(':n', $name); $st->bindValue(':f', $fighter);
$items = array_map('record', rows($st->execute()));
header('Content-Type: application/json');
echo json_encode(['Items' => $items]);
