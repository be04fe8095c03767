// The set of all field objects, ordered by address.
#pragma once
#include <set>

class GameObject;

using ObjectRegistry = std::set<GameObject*>;
extern ObjectRegistry objectRegistry;

// Removes every object from the registry and deletes it.
void clearObjectRegistry();

// Removes and deletes every object whose x, truncated, is below -1000 (the
// targets whose explosion has ended).
void removeSentAwayObjects();
