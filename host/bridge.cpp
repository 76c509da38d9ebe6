#include "bridge.h"

#include <nlohmann/json.hpp>

namespace tw::bridge {
namespace {

using nlohmann::json;

Result argument_error(std::string_view command, std::string_view key, std::string_view why) {
  return {false,
          "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(why)};
}

Result greet(const json& args) {
  if (!args.is_object() || !args.contains("name"))
    return argument_error("greet", "name", "command greet missing required key name");
  const auto& name = args["name"];
  if (!name.is_string()) return argument_error("greet", "name", "invalid type: expected a string");
  return {true, json("Hello, " + name.get<std::string>() + "!").dump()};
}

}  // namespace

Result invoke(std::string_view command, std::string_view args_json) {
  json args = json::parse(args_json.begin(), args_json.end(), nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return {false, "invalid args for command `" + std::string(command) + "`: not JSON"};
  if (command == "greet") return greet(args);
  return {false, "command " + std::string(command) + " not found"};
}

const char* const kPageScript = R"JS((() => {
  const post = (message) => window.webkit.messageHandlers.tidewell.postMessage(message);
  Object.defineProperty(window, '__TIDEWELL__', {
    value: Object.freeze({
      invoke: (cmd, args) => post({ cmd: String(cmd), args: args === undefined ? {} : args }),
    }),
  });
})();)JS";

}  // namespace tw::bridge
