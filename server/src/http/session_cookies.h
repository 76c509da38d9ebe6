// Session cookies and client identity as seen through an optional trusted proxy.
#pragma once

#include <string>

#include "http/api.h"

namespace tw::http {

inline constexpr const char* kSessionCookie = "tw_session";
inline constexpr const char* kRefreshCookie = "tw_refresh";

std::string cookie_value(const Ctx& ctx, const std::string& name);
std::string cookie_value(const Request& req, std::string_view name);
// Path=/; HttpOnly; SameSite=Lax; Max-Age=N (+ Secure when reached over HTTPS). max_age 0 clears.
void set_cookie(Ctx& ctx, const std::string& name, const std::string& value, int max_age);
bool reached_over_https(const Ctx& ctx);
std::string client_address(const Ctx& ctx);

}  // namespace tw::http
