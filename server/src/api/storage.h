// Uploaded pictures: the clean-up of those no record uses.
#pragma once

#include <chrono>

#include "http/server.h"

namespace tw::api::storage {

// Removes the pictures of every company that no record (product, order line, company record,
// unfinished intake) has named for cfg.storage_orphan_seconds, counted from the first pass that
// found them unnamed and no sooner than that long after they were written; and upload pieces
// (".part") left that long by a crash. Call it every so often; returns the files removed.
size_t varrer(const http::AppConfig& cfg, store::Pool& pool);

}  // namespace tw::api::storage
