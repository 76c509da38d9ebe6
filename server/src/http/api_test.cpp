#include "http/api.h"

#include <gtest/gtest.h>

namespace tw::http {
namespace {

TEST(JsonNesting, CountsArraysAndObjectsNotTextAndStopsPastTheLimit) {
  struct Case {
    std::string text;
    size_t depth;
  } cases[] = {
      {"", 0},
      {"12", 0},
      {"{}", 1},
      {R"({"a":[1,{"b":[]}]})", 4},
      {R"("[[[{{{")", 0},                                         // brackets in text
      {R"(["\"[[", "\\", [[]]])", 3},                             // an escaped quote does not end the text; \\ does
      {"]]]}}}", 0},                                              // out of balance: left to the parser
      {std::string(100000, '[') + std::string(100000, ']'), 65},  // counted no further than the limit
  };
  for (auto& c : cases) EXPECT_EQ(json_nesting(c.text, 64), c.depth) << c.text.substr(0, 40);
}

}  // namespace
}  // namespace tw::http
