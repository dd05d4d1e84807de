#include "core/ActivityReading.h"

#include <array>

#include <nlohmann/json.hpp>

#include "core/TextCodec.h"

namespace zelvo {

std::string activityJson(const ActivityReading& reading) {
  nlohmann::ordered_json json;
  json["activeApp"] = reading.activeApp ? nlohmann::ordered_json(*reading.activeApp) : nullptr;
  json["windowTitle"] = reading.windowTitle ? nlohmann::ordered_json(*reading.windowTitle) : nullptr;
  json["idleSeconds"] = reading.idleSeconds;
  return json.dump();
}

std::uint64_t idleSecondsFromTicks(std::uint32_t now, std::uint32_t lastInput) {
  const std::uint32_t elapsed = now - lastInput;  // unsigned: wraps like the counter
  return elapsed / 1000U;
}

ActivityReading makeReading(std::string_view displayName, std::string_view title, std::uint64_t idleSeconds) {
  return {trimmedOrNull(displayName), trimmedOrNull(title), idleSeconds};
}

std::string_view fileNameOf(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string fileStemOf(std::string_view path) {
  const std::string_view name = fileNameOf(path);
  const auto dot = name.rfind('.');
  // A leading dot starts the name, not an extension.
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string displayNameFromDescription(const std::optional<std::u16string>& fileDescription,
                                       std::string_view executablePath) {
  if (fileDescription) {
    std::u16string_view units = *fileDescription;
    while (!units.empty() && units.back() == u'\0') units.remove_suffix(1);
    if (!units.empty()) {
      if (auto text = utf16ToUtf8(units)) return *text;
    }
  }
  return fileStemOf(executablePath);
}

std::u16string fileDescriptionQuery(std::uint16_t language, std::uint16_t codePage) {
  constexpr std::array<char16_t, 16> kHex{u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                          u'8', u'9', u'a', u'b', u'c', u'd', u'e', u'f'};
  std::u16string query = u"\\StringFileInfo\\";
  for (const std::uint16_t part : {language, codePage}) {
    for (int shift = 12; shift >= 0; shift -= 4) query += kHex.at((part >> static_cast<unsigned>(shift)) & 0xFU);
  }
  query += u"\\FileDescription";
  return query;
}

bool isFrameHost(std::string_view executablePath) { return fileNameOf(executablePath) == kFrameHostName; }

}  // namespace zelvo
