// The set of all field objects, ordered by address.
#pragma once
#include <set>

class GameObject;

using ObjectRegistry = std::set<GameObject*>;
extern ObjectRegistry objectRegistry;

// Removes every object from the registry and deletes it.
void clearObjectRegistry();
