#pragma once

#include <map>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "core/CommandCatalogue.h"
#include "core/Result.h"

namespace zelvo {

// A call whose body is raw bytes. The bytes themselves stay where the bridge
// spooled them; decoding only needs to know the call was not JSON.
struct BytesPayload {
  std::map<std::string, std::string> headers;
};

using CommandPayload = std::variant<nlohmann::json, BytesPayload>;

// Checks a call's payload against the command's arguments and answers the
// arguments as a JSON object holding exactly the declared keys, or the
// failure text the UI receives.
Result<nlohmann::json> decodeArguments(const CommandSpec& command, const CommandPayload& payload);

}  // namespace zelvo
