#include "core/CommandArguments.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace zelvo {
namespace {

std::string_view expectedName(ArgumentType type) {
  switch (type) {
    case ArgumentType::Boolean:
      return "a boolean";
    case ArgumentType::Number:
      return "a number";
    case ArgumentType::Count:
      return "a non-negative 32-bit integer";
  }
  return "a value";
}

std::string describe(const nlohmann::json& value) {
  std::string text = value.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return std::string(value.type_name()) + " " + text;
}

bool matches(const nlohmann::json& value, ArgumentType type) {
  switch (type) {
    case ArgumentType::Boolean:
      return value.is_boolean();
    case ArgumentType::Number:
      return value.is_number() && std::isfinite(value.get<double>());
    case ArgumentType::Count:
      if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= UINT32_MAX;
      if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n >= 0 && n <= UINT32_MAX;
      }
      if (value.is_number_float()) {
        // JavaScript numbers arrive as doubles; accept whole values only.
        const double d = value.get<double>();
        return std::isfinite(d) && d >= 0 && d <= UINT32_MAX && std::floor(d) == d;
      }
      return false;
  }
  return false;
}

}  // namespace

Result<nlohmann::json> decodeArguments(const CommandSpec& command, const CommandPayload& payload) {
  auto decoded = nlohmann::json::object();
  if (const auto* bytes = std::get_if<BytesPayload>(&payload)) {
    (void)bytes;
    if (!command.arguments.empty()) {
      return Failure{"command " + std::string(command.name) + " expected a value for key " +
                     std::string(command.arguments.front().key) + " but the IPC call used a bytes payload"};
    }
    return decoded;
  }

  const auto& json = std::get<nlohmann::json>(payload);
  if (!json.is_null() && !json.is_object()) {
    return Failure{"invalid args for command " + std::string(command.name) +
                   ": expected an object of named arguments, got " + describe(json)};
  }
  for (const auto& argument : command.arguments) {
    const auto key = std::string(argument.key);
    if (json.is_null() || !json.contains(key)) {
      return Failure{"command " + std::string(command.name) + " missing required key " + key};
    }
    const auto& value = json.at(key);
    if (!matches(value, argument.type)) {
      return Failure{"invalid args `" + key + "` for command `" + std::string(command.name) +
                     "`: invalid type: " + describe(value) + ", expected " + std::string(expectedName(argument.type))};
    }
    decoded[key] = value;
  }
  return decoded;
}

}  // namespace zelvo
