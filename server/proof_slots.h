// The bound on replay checks, shared by every process of one server: a few
// slot files and a set of client files in the server's run folder, each
// held with flock while a check runs. The kernel lets go of a lock when its
// process ends, however it ends, so a killed worker never keeps a slot.
#pragma once
#include <string>
#include <utility>

#include "platform/file_lock.h"

class ProofSlots {
 public:
  enum class Outcome { Taken, Full, ClientBusy, Unavailable };

  // At most `slots` checks at once among the processes that share `folder`.
  ProofSlots(std::string folder, int slots) : folder_(std::move(folder)), slots_(slots) {}
  ~ProofSlots() { release(); }
  ProofSlots(const ProofSlots&) = delete;
  ProofSlots& operator=(const ProofSlots&) = delete;

  // Takes the client's own lock (one check per client address at a time)
  // and a free slot, never waiting. Unavailable sets error (for the log).
  Outcome take(const std::string& client, std::string& error);
  void release();

 private:
  std::string folder_;
  int slots_;
  platform::FileLock client_;
  platform::FileLock slot_;
};

// Client files are shared by addresses of one hash bucket: a few, whatever
// the number of clients.
constexpr unsigned kClientBuckets = 1024;
