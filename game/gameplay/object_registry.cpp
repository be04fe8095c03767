/*
 * Keeps the field's objects in one array sorted by address. Constructing an object registers it,
 * and both removal walks erase an entry before deleting its object, going on from the iterator
 * that erase returns.
 */
#include "game/gameplay/object_registry.h"

#include <algorithm>

#include "game/gameplay/game_object.h"

bool ObjectRegistry::insert(GameObject* o) {
  const auto at = std::lower_bound(objects_.begin(), objects_.end(), o, std::less<GameObject*>());
  if (at != objects_.end() && *at == o) return false;
  objects_.insert(at, o);
  return true;
}

size_t ObjectRegistry::erase(GameObject* o) {
  const auto at = std::lower_bound(objects_.begin(), objects_.end(), o, std::less<GameObject*>());
  if (at == objects_.end() || *at != o) return 0;
  objects_.erase(at);
  return 1;
}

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
    const int x = o->isTarget() ? static_cast<Target*>(o)->getX() : o->getX();
    // A finished explosion puts x at -10000 while the side bounces hold other targets between 0
    // and 608, so -1000 separates the two.
    if (x < -1000) {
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
