/*
 * Holds the lookups on requests and responses and turns raw text into their parts: query strings,
 * percent escapes and multipart bodies. Headers are kept as ordered name and value pairs, searched
 * linearly and without regard to ASCII case, while parameter and upload field names must match
 * exactly. A multipart body takes two steps: multipart_boundary gets the delimiter from the
 * Content-Type value, then parse_multipart cuts the body with it. Lookups that find nothing return
 * an empty value, so callers that must tell absent from empty need the has_ or count methods.
 */
#include "http/message.h"

#include <unistd.h>

namespace tw::http {

namespace {

// Changes only ASCII letters and ignores the locale, so bytes above 127 compare as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string_view trim_view(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Returns -1 for a non-hex character, which percent_decode relies on to leave broken escapes
// alone.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool iequals(std::string_view a, std::string_view b) {
  // Equal lengths are what lets the loop index b by a's positions.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// ---- Request ----

bool Request::has_header(std::string_view name) const { return get_header_value_count(name) > 0; }

// The index counts only matching headers, from 0: the short-circuit && lowers it on a name match
// alone. An index past the last match gives an empty string.
std::string Request::get_header_value(std::string_view name, size_t index) const {
  for (auto& [k, v] : headers)
    if (iequals(k, name) && index-- == 0) return v;
  return {};
}

size_t Request::get_header_value_count(std::string_view name) const {
  size_t n = 0;
  for (auto& [k, v] : headers) n += iequals(k, name);
  return n;
}

bool Request::has_param(std::string_view name) const {
  for (auto& [k, v] : params)
    if (k == name) return true;
  return false;
}

std::string Request::get_param_value(std::string_view name) const {
  for (auto& [k, v] : params)
    if (k == name) return v;
  return {};
}

bool Request::is_multipart_form_data() const {
  std::string ct = get_header_value("Content-Type");
  // 19 is the length of "multipart/form-data"; comparing just that prefix lets parameters such as
  // the boundary follow.
  return ct.size() >= 19 && iequals(std::string_view(ct).substr(0, 19), "multipart/form-data");
}

bool Request::has_file(std::string_view field) const {
  for (auto& f : files)
    if (f.name == field) return true;
  return false;
}

UploadedFile Request::get_file_value(std::string_view field) const {
  for (auto& f : files)
    if (f.name == field) return f;
  return {};
}

// ---- Response ----

OpenFile::~OpenFile() {
  // A negative fd means there is no descriptor to close; otherwise this object owns it.
  if (fd >= 0) ::close(fd);
}

// Overwrites the first header of that name in place, keeping its position. Use add_header for
// names that may repeat, such as Set-Cookie.
void Response::set_header(std::string_view name, std::string value) {
  for (auto& [k, v] : headers)
    if (iequals(k, name)) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::string(name), std::move(value));
}

void Response::add_header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
}

bool Response::has_header(std::string_view name) const {
  for (auto& [k, v] : headers)
    if (iequals(k, name)) return true;
  return false;
}

void Response::set_content(std::string content, std::string_view content_type) {
  body = std::move(content);
  set_header("Content-Type", std::string(content_type));
}

// ---- parsing ----

std::string percent_decode(std::string_view s, bool plus_as_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // An escape needs two characters after the %, so "100%" keeps its last character as it stands.
    if (c == '%' && i + 2 < s.size()) {
      int h = hex(s[i + 1]), l = hex(s[i + 2]);
      if (h >= 0 && l >= 0) {
        // For "%2F" this is 2 * 16 + 15 = 47, the slash. Skipping two here plus the loop's own
        // step passes the whole escape, so decoded output is never decoded again.
        out.push_back(char(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(plus_as_space && c == '+' ? ' ' : c);
  }
  return out;
}

// Splits before decoding, so an escaped %26 or %3D stays inside its key or value. "a=1&&b" gives
// (a, 1) and (b, empty): empty pieces are dropped, and repeated keys are kept in order.
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view qs) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!qs.empty()) {
    size_t amp = qs.find('&');
    std::string_view part = qs.substr(0, amp);
    if (!part.empty()) {
      size_t eq = part.find('=');
      std::string key = percent_decode(part.substr(0, eq), true);
      std::string value = eq == std::string_view::npos ? std::string() : percent_decode(part.substr(eq + 1), true);
      out.emplace_back(std::move(key), std::move(value));
    }
    if (amp == std::string_view::npos) break;
    qs.remove_prefix(amp + 1);
  }
  return out;
}

std::string multipart_boundary(std::string_view content_type) {
  size_t i = 0;
  while ((i = content_type.find("boundary=", i)) != std::string_view::npos) {
    // Accepts the match only at the start or after a semicolon or space, so the tail of a longer
    // name such as "xboundary=" is passed over.
    if (i == 0 || content_type[i - 1] == ';' || content_type[i - 1] == ' ') break;
    i += 9;
  }
  if (i == std::string_view::npos) return {};
  std::string_view b = content_type.substr(i + 9);
  if (!b.empty() && b.front() == '"') {
    b.remove_prefix(1);
    size_t q = b.find('"');
    if (q == std::string_view::npos) return {};
    b = b.substr(0, q);
  } else {
    b = trim_view(b.substr(0, b.find(';')));
  }
  // 70 characters is the longest boundary the MIME standard allows. An empty result makes
  // parse_multipart return false.
  if (b.empty() || b.size() > 70) return {};
  return std::string(b);
}

namespace {
// A parameter of a Content-Disposition value: name="file" / filename="a.png".
std::string disposition_param(std::string_view value, std::string_view key) {
  size_t i = 0;
  while (i < value.size()) {
    size_t semi = value.find(';', i);
    std::string_view part = trim_view(value.substr(i, semi == std::string_view::npos ? value.npos : semi - i));
    size_t eq = part.find('=');
    if (eq != std::string_view::npos && iequals(trim_view(part.substr(0, eq)), key)) {
      std::string_view v = trim_view(part.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return std::string(v);
    }
    if (semi == std::string_view::npos) break;
    i = semi + 1;
  }
  return {};
}
}  // namespace

// Appends to out as it goes, so after a false return out may still hold the parts read before the
// error.
bool parse_multipart(std::string_view body, std::string_view boundary, std::vector<UploadedFile>& out) {
  if (boundary.empty()) return false;
  std::string delim = "--" + std::string(boundary);
  size_t pos = body.find(delim);
  if (pos == std::string_view::npos) return false;
  pos += delim.size();
  // The line break before a delimiter belongs to the delimiter, so it is searched for together
  // with it and stays out of the part's content.
  std::string next = "\r\n" + delim;
  while (true) {
    if (body.substr(pos, 2) == "--") return true;  // closing delimiter
    if (body.substr(pos, 2) != "\r\n") return false;
    pos += 2;
    size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string_view::npos) return false;
    UploadedFile part;
    std::string_view heads = body.substr(pos, head_end - pos);
    while (!heads.empty()) {
      size_t nl = heads.find("\r\n");
      std::string_view line = heads.substr(0, nl);
      // The last header line has no line break of its own, since heads stops at head_end; emptying
      // the view then ends the loop.
      heads = nl == std::string_view::npos ? std::string_view() : heads.substr(nl + 2);
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view name = trim_view(line.substr(0, colon)), value = trim_view(line.substr(colon + 1));
      if (iequals(name, "Content-Disposition")) {
        part.name = disposition_param(value, "name");
        part.filename = disposition_param(value, "filename");
      } else if (iequals(name, "Content-Type")) {
        part.content_type = std::string(value);
      }
    }
    size_t content_start = head_end + 4;
    size_t content_end = body.find(next, content_start);
    if (content_end == std::string_view::npos) return false;
    part.content.assign(body.substr(content_start, content_end - content_start));
    out.push_back(std::move(part));
    // Lands just after the delimiter, where the loop expects "--" for the end or a line break for
    // another part.
    pos = content_end + next.size();
  }
}

}  // namespace tw::http
