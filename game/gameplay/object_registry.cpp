#include "game/gameplay/object_registry.h"

#include "game/gameplay/game_object.h"

void clearObjectRegistry() {
  for (auto it = objectRegistry.begin(); it != objectRegistry.end();) {
    GameObject* o = *it;
    it = objectRegistry.erase(it);
    delete o;
  }
}

void removeSentAwayObjects() {
  for (auto it = objectRegistry.begin(); it != objectRegistry.end();) {
    GameObject* o = *it;
    if (o->getX() < -1000) {
      it = objectRegistry.erase(it);
      delete o;
    } else {
      ++it;
    }
  }
}

GameObject::GameObject() { objectRegistry.insert(this); }
// Removal erases the registry entry first; the destructor leaves it alone.
GameObject::~GameObject() {}
