// The scheduling of password hashes (domain/auth.cpp). A hash starts in the idle class, which
// yields the cores to everyone else, but which an unprivileged process cannot leave again: on a
// machine kept busy by other work it may wait without bound. Checks made while a HashUrgency
// lives on the calling thread run instead in the normal class at nice 10, about a tenth of a
// core beside busy work: for a login from an address that never failed.
#pragma once

namespace tw::domain {

class HashUrgency {
public:
  HashUrgency();
  ~HashUrgency();
  HashUrgency(const HashUrgency&) = delete;
  HashUrgency& operator=(const HashUrgency&) = delete;

private:
  bool before_;
};

}  // namespace tw::domain
