// Takes the instance lock named by its argument, says on standard output
// whether another process held it ("busy") or it now holds it ("held"),
// and keeps it until its standard input closes.
#include <cstdio>

#include "platform/instance_lock.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  platform::InstanceLock lock;
  std::puts(lock.claim(argv[1]) ? "busy" : "held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
