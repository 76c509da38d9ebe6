/*
 * Appends JSON values to a string the caller owns, keeping no tree in between. Strings are checked
 * as UTF-8 first: well-formed ones are escaped here, others go through nlohmann::json. An object
 * is gathered as a fixed array of fields, then sorted by key through pointers and written in one
 * pass, each value by the writer for its kind. Nested values are written by their callback into
 * the same string, at the point where they belong.
 */
#include "http/json_out.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tw::http {

namespace {

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF), as the
// serializer accepts it.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    // Only the second byte has narrower bounds after some leads: 0xED 0xA0 0x80 would be a
    // surrogate, and fails because 0xA0 is above hi = 0x9F.
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF)
      len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else
      return false;
    // Must come before the reads below: a lone 0xC3 gives 0 + 2 > 1 and is refused without
    // touching s[1].
    if (i + len > n) return false;
    const auto c1 = static_cast<unsigned char>(s[i + 1]);
    if (c1 < lo || c1 > hi) return false;
    for (size_t k = 2; k < len; ++k) {
      const auto ck = static_cast<unsigned char>(s[i + k]);
      if (ck < 0x80 || ck > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

void JsonOut::number(int64_t v) {
  // The longest value, INT64_MIN, takes 20 characters, so the conversion cannot run out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void JsonOut::number(double v) {
  // JSON has no form for NaN or the infinities.
  if (!std::isfinite(v)) {
    null();
    return;
  }
  // The serializer's own shortest form ("12.5", "18.0", "1e+21").
  char buf[64];
  char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, end);
}

void JsonOut::text(std::string_view v) {
  if (!valid_utf8(v)) {
    // Rare (text stored by an older client): the serializer's replacement of each bad sequence.
    out_ += nlohmann::json(std::string(v)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out_ += '"';
  size_t run = 0;  // start of the bytes not written yet
  for (size_t i = 0; i < v.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20 where char is
    // signed.
    const auto c = static_cast<unsigned char>(v[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Plain stretches are copied whole: for a"b, the quote at i = 1 flushes "a", run becomes 2,
    // and the append after the loop writes "b".
    out_.append(v.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\t':
        out_ += "\\t";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\r':
        out_ += "\\r";
        break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out_ += buf;
      }
    }
  }
  out_.append(v.data() + run, v.size() - run);
  out_ += '"';
}

void JsonOut::json(const nlohmann::json& v) {
  out_ += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

JsonFields& JsonFields::add(std::string_view k, Kind kind) {
  if (n_ == kMax) throw std::logic_error("JsonFields: too many fields");
  Field& f = fields_[n_++];
  f = Field{};
  f.key = k;
  f.kind = kind;
  return *this;
}

void JsonFields::write(JsonOut& out) const {
  // Sorted as std::map<std::string> sorts (byte order); a handful of keys, so by insertion.
  std::array<const Field*, kMax> order;
  for (size_t i = 0; i < n_; ++i) {
    const Field* f = &fields_[i];
    size_t j = i;
    // Strictly less, so equal keys stay in the order given; both would be written.
    while (j > 0 && f->key < order[j - 1]->key) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = f;
  }
  std::string& s = out.out();
  s += '{';
  for (size_t i = 0; i < n_; ++i) {
    const Field& f = *order[i];
    if (i) s += ',';
    out.text(f.key);
    s += ':';
    switch (f.kind) {
      case Kind::Null:
        out.null();
        break;
      case Kind::Bool:
        out.boolean(f.i != 0);
        break;
      case Kind::Int:
        out.number(f.i);
        break;
      case Kind::Real:
        out.number(f.d);
        break;
      case Kind::Text:
        out.text(f.s);
        break;
      case Kind::Raw:
        out.raw(f.s);
        break;
      case Kind::Nested:
        f.fn(out, f.ctx);
        break;
    }
  }
  s += '}';
}

}  // namespace tw::http
