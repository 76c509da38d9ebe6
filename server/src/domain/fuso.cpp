/*
 * Turns a zone name into a function from UTC seconds to offset seconds, trying the named zone
 * first, then the default zone, then a fixed offset.
 */
#include "domain/fuso.h"

#include <date/tz.h>
#include <chrono>

namespace tw::fuso {

namespace {
const date::time_zone* localizar(const std::string& nome) {
  try {
    // locate_zone throws for an unknown name; callers get a null pointer to test instead.
    return date::locate_zone(nome);
  } catch (const std::exception&) {
    return nullptr;
  }
}
}  // namespace

bool valido(const std::string& nome) { return !nome.empty() && nome.size() <= 64 && localizar(nome) != nullptr; }

timeline::OffsetFn offset(const std::string& nome) {
  const date::time_zone* zona = valido(nome) ? localizar(nome) : nullptr;
  if (!zona) zona = localizar(kPadrao);
  if (!zona) return [](std::int64_t) { return -3 * 3600; };  // no tzdata at all: São Paulo's offset since 2019
  return [zona](std::int64_t utcSeconds) {
    auto info = zona->get_info(date::sys_seconds{std::chrono::seconds{utcSeconds}});
    return static_cast<int>(info.offset.count());
  };
}

}  // namespace tw::fuso
