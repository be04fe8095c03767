/*
 * Admits a check by taking two file locks in turn: the client's hash bucket, then the first free
 * slot. After Taken both stay held until release(), the next take() or the destructor.
 */
#include "server/proof_slots.h"

#include <cstdint>
#include <filesystem>

ProofSlots::Outcome ProofSlots::take(const std::string& client, std::string& error) {
  release();
  if (folder_.empty()) {
    error = "no RUN_FOLDER for the check locks";
    return Outcome::Unavailable;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // FNV-1a: the same bucket for an address in every process.
  uint32_t hash = 2166136261u;
  // Unsigned, since a negative char would sign-extend and change the hash.
  for (unsigned char c : client) hash = (hash ^ c) * 16777619u;
  using Lock = platform::FileLock::Outcome;
  switch (client_.tryTake(folder_ + "/client-" + std::to_string(hash % kClientBuckets), error)) {
    case Lock::Taken:
      break;
    case Lock::Busy:
      return Outcome::ClientBusy;
    case Lock::Failed:
      return Outcome::Unavailable;
  }
  // From a slot chosen by the client, so processes rarely try the same first.
  const int first = static_cast<int>(hash % static_cast<uint32_t>(slots_));
  // With 4 slots and first = 2, tries 2, 3, 0, 1.
  for (int i = 0; i < slots_; ++i) {
    switch (slot_.tryTake(folder_ + "/slot-" + std::to_string((first + i) % slots_), error)) {
      case Lock::Taken:
        return Outcome::Taken;
      case Lock::Busy:
        continue;
      case Lock::Failed:
        release();
        return Outcome::Unavailable;
    }
  }
  // Gives back the client's lock, which would otherwise block its next check elsewhere.
  release();
  return Outcome::Full;
}

void ProofSlots::release() {
  slot_.release();
  client_.release();
}
