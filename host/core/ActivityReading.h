#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// One reading of what the user is doing. `activeApp` and `windowTitle` are
// null together whenever the foreground window or its program could not be
// read; `idleSeconds` is always there (0 when the idle query failed).
struct ActivityReading {
  std::optional<std::string> activeApp;
  std::optional<std::string> windowTitle;
  std::uint64_t idleSeconds = 0;
  friend bool operator==(const ActivityReading&, const ActivityReading&) = default;
};

// The reading as JSON text with its keys in the contract's order:
// {"activeApp":…,"windowTitle":…,"idleSeconds":…}.
std::string activityJson(const ActivityReading& reading);

// Whole idle seconds from a 32-bit millisecond tick counter and the tick of
// the last input, computed modulo 2^32 so a wrapped counter (every 49.7 days)
// still gives the right difference.
std::uint64_t idleSecondsFromTicks(std::uint32_t now, std::uint32_t lastInput);

// A reading assembled from the raw texts: both trimmed, each null when empty.
ActivityReading makeReading(std::string_view displayName, std::string_view title, std::uint64_t idleSeconds);

// The file name of a path (after the last "/" or "\").
std::string_view fileNameOf(std::string_view path);
// The file name without its extension: "notepad2.exe" → "notepad2",
// "archive.tar.gz" → "archive.tar", ".profile" → ".profile".
std::string fileStemOf(std::string_view path);

// The display name of an executable from its version resource's
// FileDescription (UTF-16, possibly NUL-terminated or absent): the
// description without trailing NULs when something is left, else the
// executable's file name without its extension.
std::string displayNameFromDescription(const std::optional<std::u16string>& fileDescription,
                                       std::string_view executablePath);

// The version-resource query for a translation: "\StringFileInfo\040904b0\FileDescription".
std::u16string fileDescriptionQuery(std::uint16_t language, std::uint16_t codePage);

// Store applications are hosted by this program; the reading then names the
// hosted application instead. Compared exactly as written.
inline constexpr std::string_view kFrameHostName = "ApplicationFrameHost.exe";
bool isFrameHost(std::string_view executablePath);

// Window titles are read into 255 UTF-16 units, so at most 254 are kept.
inline constexpr std::size_t kMaxTitleUnits = 254;

}  // namespace zelvo
