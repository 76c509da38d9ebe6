// Who acts, as the use cases take it: the session's company, user and name.
#pragma once

#include "app/caso.h"
#include "http/api.h"

namespace tw::api {

inline app::Ator ator(const http::Ctx& c) { return {c.empresa_id, c.user_id, c.acting_user()}; }

}  // namespace tw::api
