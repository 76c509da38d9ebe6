#include <gtest/gtest.h>

#include "bridge.h"

using tw::bridge::invoke;

TEST(Bridge, GreetAnswersWithTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name":"Ana"})", R"("Hello, Ana!")"},
      {R"({"name":"João"})", R"("Hello, João!")"},
      {R"({"name":""})", R"("Hello, !")"},
      {R"({"name":"a \"b\" \\ c"})", R"("Hello, a \"b\" \\ c!")"},
      {R"({"name":"Ana","extra":1})", R"("Hello, Ana!")"},
  };
  for (const auto& [args, expected] : cases) {
    const auto r = invoke("greet", args);
    EXPECT_TRUE(r.ok) << args;
    EXPECT_EQ(r.payload, expected) << args;
  }
}

TEST(Bridge, BadArgumentsAndUnknownCommandsFail) {
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "missing required key name"},
      {R"({"name":42})", "invalid type"},
      {R"({"name":null})", "invalid type"},
      {R"({"name":["Ana"]})", "invalid type"},
      {R"({"name":{"first":"Ana"}})", "invalid type"},
      {R"(["Ana"])", "missing required key name"},
      {"null", "missing required key name"},
      {"{not json", "not JSON"},
  };
  for (const auto& [args, message] : cases) {
    const auto r = invoke("greet", args);
    EXPECT_FALSE(r.ok) << args;
    EXPECT_NE(r.payload.find(message), std::string::npos) << args << " -> " << r.payload;
    EXPECT_NE(r.payload.find("greet"), std::string::npos) << args;
  }
  for (const char* command : {"", "Greet", "open", "greet "}) {
    const auto r = invoke(command, R"({"name":"Ana"})");
    EXPECT_FALSE(r.ok) << command;
    EXPECT_NE(r.payload.find("not found"), std::string::npos) << command;
  }
}
