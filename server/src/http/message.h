// An HTTP/1.1 request and response as the handlers see them, and the pure parsing of what they
// carry (percent-decoding, query strings, multipart forms). The wire format itself is Beast's
// (http/listener.cpp); everything here is testable on strings.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::http {

struct UploadedFile {
  std::string name;      // form field
  std::string filename;  // as the client named it (never used as a path)
  std::string content_type;
  std::string content;
};

struct Request {
  std::string method;
  std::string target;        // as received: path and query
  std::string path;          // percent-decoded, without the query
  std::string query_string;  // raw, without '?'
  int version_minor = 1;     // HTTP/1.x
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> params;  // decoded query
  std::string body;
  std::string remote_addr;
  std::vector<UploadedFile> files;  // filled for multipart/form-data bodies
  std::chrono::steady_clock::time_point received_at{};

  // Header names compare without regard to ASCII case.
  bool has_header(std::string_view name) const;
  std::string get_header_value(std::string_view name, size_t index = 0) const;
  size_t get_header_value_count(std::string_view name) const;
  bool has_param(std::string_view name) const;
  std::string get_param_value(std::string_view name) const;  // first value, empty when absent
  bool is_multipart_form_data() const;
  bool has_file(std::string_view field) const;
  UploadedFile get_file_value(std::string_view field) const;
};

// A file answered as the body: the listener sends it from disk a few KiB at a time, as the
// client takes them, so an answer never holds a whole file in memory.
struct OpenFile {
  OpenFile(int fd, uint64_t size) : fd(fd), size(size) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd;
  uint64_t size;
};

struct Response {
  int status = -1;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::shared_ptr<const OpenFile> file;  // when set, the body instead of `body`

  void set_header(std::string_view name, std::string value);  // replaces one of the same name
  void add_header(std::string name, std::string value);       // Set-Cookie may repeat
  bool has_header(std::string_view name) const;
  void set_content(std::string content, std::string_view content_type);
};

bool iequals(std::string_view a, std::string_view b);

// ---- parsing of what Beast hands over ----

// %XX decoding; with plus_as_space, '+' is a space (query strings). Invalid escapes stay as text.
std::string percent_decode(std::string_view s, bool plus_as_space);
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view qs);

// The boundary of a multipart/form-data Content-Type, empty when absent.
std::string multipart_boundary(std::string_view content_type);
// Splits a multipart body into its parts; false when the body is not well formed.
bool parse_multipart(std::string_view body, std::string_view boundary, std::vector<UploadedFile>& out);

}  // namespace tw::http
