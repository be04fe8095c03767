// The set of all field objects, ordered by address.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

class GameObject;

// A sorted array: the field holds a few dozen objects and every frame walks
// them several times, so a walk is a plain pointer run and an insertion or a
// removal moves at most a few dozen pointers. Nothing is inserted or removed
// during a walk except through erase(iterator), which returns the next one.
class ObjectRegistry {
 public:
  using iterator = std::vector<GameObject*>::iterator;
  using const_iterator = std::vector<GameObject*>::const_iterator;

  iterator begin() { return objects_.begin(); }
  iterator end() { return objects_.end(); }
  const_iterator begin() const { return objects_.begin(); }
  const_iterator end() const { return objects_.end(); }
  size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }

  // Adds o in address order; false when it is already there.
  bool insert(GameObject* o);
  // Removes o; the count removed (0 or 1).
  size_t erase(GameObject* o);
  // Removes the object at it; the object after it.
  iterator erase(iterator it) { return objects_.erase(it); }

 private:
  std::vector<GameObject*> objects_;
};

extern ObjectRegistry objectRegistry;

// Removes every object from the registry and deletes it.
void clearObjectRegistry();

// Removes and deletes every object whose x, truncated, is below -1000 (the
// targets whose explosion has ended).
void removeSentAwayObjects();
