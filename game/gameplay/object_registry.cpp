#include "game/gameplay/object_registry.h"
#include "game/gameplay/game_object.h"
void clearObjectRegistry() {  // stub
  for (auto it = objectRegistry.begin(); it != objectRegistry.end();) {
    GameObject* o = *it;
    it = objectRegistry.erase(it);
    delete o;
  }
}
GameObject::GameObject() { objectRegistry.insert(this); }
GameObject::~GameObject() {}
