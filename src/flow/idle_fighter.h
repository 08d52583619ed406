#pragma once
// A fighter that only stands and breathes: the menu backdrop's and the
// portrait studio's. Everything that would fight, face an opponent or take
// hits is switched off; its looks still follow the rig as the idle animation
// moves it.
namespace vk {

class GameObject;

void makeIdleFighter(GameObject* fighter);

}  // namespace vk
