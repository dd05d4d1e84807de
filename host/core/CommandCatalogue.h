#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace zelvo {

enum class ArgumentType { Boolean, Number, Count };  // Count: non-negative 32-bit integer

struct ArgumentSpec {
  std::string_view key;
  ArgumentType type;
};

// What the host's own commands take. A command either takes named JSON
// arguments or, like save_download, a raw byte body.
struct CommandSpec {
  std::string_view name;
  std::span<const ArgumentSpec> arguments;
  bool takesBytes = false;
};

std::optional<CommandSpec> findCommand(std::string_view name);
std::span<const CommandSpec> allCommands();

}  // namespace zelvo
