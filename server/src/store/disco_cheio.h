// A write the database refused because its disk (or its quota) is full: nothing of it was kept,
// and the same write can succeed once there is room again.
#pragma once

#include <string>

#include "store/db.h"

namespace tw::store {

class DiskFull : public DbError {
public:
  explicit DiskFull(const std::string& msg) : DbError(msg) {}
};

}  // namespace tw::store
