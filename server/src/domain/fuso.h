#pragma once
// Company time zones from the IANA database (Debian's tzdata, read with Howard Hinnant's date/tz):
// day and month boundaries, and the moments shown beside history entries.
#include <string>

#include "domain/timeline.h"

namespace tw::fuso {

// Shops keep this zone unless they set another.
inline constexpr const char* kPadrao = "America/Sao_Paulo";

// True for a zone name the IANA database knows ("America/Manaus").
bool valido(const std::string& nome);
// Offset of the zone at each UTC instant (daylight saving included); an unknown name gives the
// default zone's.
timeline::OffsetFn offset(const std::string& nome);

}  // namespace tw::fuso
