// JSON written straight into the answer's text, for the busiest answers (order lists and pages),
// byte for byte as nlohmann::json would dump the same values with the server's settings (keys in
// std::map order, UTF-8 kept, invalid UTF-8 replaced): building the tree of maps first cost more
// than reading the rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tw::http {

class JsonOut {
public:
  explicit JsonOut(std::string& out) : out_(out) {}

  void null() { out_ += "null"; }
  void boolean(bool v) { out_ += v ? "true" : "false"; }
  void number(int64_t v);
  void number(double v);
  void text(std::string_view v);
  void json(const nlohmann::json& v);
  // Already written JSON, as it stands.
  void raw(std::string_view v) { out_ += v; }
  std::string& out() { return out_; }

private:
  std::string& out_;
};

// The fields of one object, given in any order and written sorted by key, as nlohmann::json's
// std::map writes them. Views and callbacks must outlive write(); at most kMax fields.
class JsonFields {
public:
  static constexpr size_t kMax = 32;

  JsonFields& null(std::string_view k) { return add(k, Kind::Null); }
  JsonFields& boolean(std::string_view k, bool v) {
    add(k, Kind::Bool).last().i = v;
    return *this;
  }
  JsonFields& number(std::string_view k, int64_t v) {
    add(k, Kind::Int).last().i = v;
    return *this;
  }
  JsonFields& number(std::string_view k, double v) {
    add(k, Kind::Real).last().d = v;
    return *this;
  }
  JsonFields& text(std::string_view k, std::string_view v) {
    add(k, Kind::Text).last().s = v;
    return *this;
  }
  JsonFields& opt_text(std::string_view k, const std::optional<std::string>& v) {
    return v ? text(k, std::string_view(*v)) : null(k);
  }
  JsonFields& opt_number(std::string_view k, const std::optional<int64_t>& v) { return v ? number(k, *v) : null(k); }
  JsonFields& raw(std::string_view k, std::string_view json_text) {
    add(k, Kind::Raw).last().s = json_text;
    return *this;
  }
  // `write(JsonOut&)` writes the value.
  template <class F>
  JsonFields& nested(std::string_view k, const F& write) {
    Field& f = add(k, Kind::Nested).last();
    f.fn = [](JsonOut& o, const void* c) { (*static_cast<const F*>(c))(o); };
    f.ctx = &write;
    return *this;
  }

  void write(JsonOut& out) const;

private:
  enum class Kind { Null, Bool, Int, Real, Text, Raw, Nested };
  struct Field {
    std::string_view key;
    Kind kind = Kind::Null;
    int64_t i = 0;
    double d = 0;
    std::string_view s;
    void (*fn)(JsonOut&, const void*) = nullptr;
    const void* ctx = nullptr;
  };
  JsonFields& add(std::string_view k, Kind kind);
  Field& last() { return fields_[n_ - 1]; }

  std::array<Field, kMax> fields_;
  size_t n_ = 0;
};

}  // namespace tw::http
