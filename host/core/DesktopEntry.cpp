#include "core/DesktopEntry.h"

#include "core/ActivityReading.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace zelvo {
namespace {

std::string_view trimAscii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string unescapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // not an escape: keep both characters
        out += '\\';
        out += value[i];
    }
  }
  return out;
}

bool isTrue(std::string_view value) { return value == "true"; }

}  // namespace

DesktopEntry parseDesktopEntry(std::string_view text) {
  DesktopEntry entry;
  bool inMainGroup = false;
  std::istringstream lines{std::string(text)};
  std::string raw;
  while (std::getline(lines, raw)) {
    const std::string_view line = trimAscii(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trimAscii(line.substr(0, equals));
    const std::string value = unescapeValue(trimAscii(line.substr(equals + 1)));
    if (key == "Type") entry.type = value;
    if (key == "Name") entry.name = value;
    if (key == "Exec") entry.exec = value;
    if (key == "TryExec") entry.tryExec = value;
    if (key == "StartupWMClass") entry.startupWmClass = value;
    if (key == "Hidden") entry.hidden = isTrue(value);
    if (key == "X-GNOME-Autostart-enabled") entry.autostartDisabled = value == "false";
  }
  return entry;
}

std::vector<std::string> splitExec(std::string_view exec) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        current += exec[++i];
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        current += '%';
        ++i;
      } else {
        current += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
      continue;
    }
    inArgument = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      current += '%';
      ++i;
    } else {
      current += c;
    }
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

std::string quoteExecArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`=%";
  const bool plain = !argument.empty() && argument.find_first_of(kReserved) == std::string_view::npos;
  std::string out;
  if (!plain) out += '"';
  for (const char c : argument) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (!plain) out += '"';
  // The whole value is a string value too, whose backslashes are escaped once more.
  std::string escaped;
  for (const char c : out) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool autostartEntryEnabled(std::string_view text) {
  const DesktopEntry entry = parseDesktopEntry(text);
  return !entry.hidden && !entry.autostartDisabled;
}

std::string autostartEntryText(std::string_view productName, std::string_view executable) {
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=";
  text += productName;
  text += "\nComment=Starts ";
  text += productName;
  text += " when you log in\nExec=";
  text += quoteExecArgument(executable);
  text += "\nTerminal=false\nNoDisplay=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

std::optional<std::string> downloadDirFromUserDirs(std::string_view text, std::string_view home) {
  std::optional<std::string> found;
  std::istringstream lines{std::string(text)};
  std::string raw;
  while (std::getline(lines, raw)) {
    std::string_view line = trimAscii(raw);
    if (line.empty() || line.front() == '#') continue;
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line = trimAscii(line.substr(kKey.size()));
    if (line.empty() || line.front() != '=') continue;
    line = trimAscii(line.substr(1));
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    // Backslash escapes the next character, as in the shell's double quotes.
    std::string unescaped;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      unescaped += line[i];
    }
    constexpr std::string_view kHome = "$HOME";
    const std::string_view value = unescaped;
    if (value.substr(0, kHome.size()) == kHome && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      unescaped = std::string(home) + std::string(value.substr(kHome.size()));
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    found = unescaped;  // the last assignment wins
  }
  return found;
}

bool isInterpreter(std::string_view programFileName) {
  // Version suffixes ("python3.11", "lua5.4", "ruby3.1") name the same runtime.
  const auto end = programFileName.find_last_not_of("0123456789.-");
  const std::string_view word = end == std::string_view::npos ? programFileName : programFileName.substr(0, end + 1);
  static constexpr std::array<std::string_view, 22> kRuntimes{
      "python", "pypy",   "java", "javaw", "sh",  "bash",  "dash", "zsh",  "ksh",    "perl", "ruby",
      "node",   "nodejs", "gjs",  "lua",   "php", "tclsh", "wish", "mono", "dotnet", "wine", "electron"};
  return std::find(kRuntimes.begin(), kRuntimes.end(), word) != kRuntimes.end();
}

std::optional<std::string> launchedProgram(const std::vector<std::string>& arguments) {
  auto word = arguments.begin();
  if (word != arguments.end() && fileNameOf(*word) == "env") {
    ++word;
    while (word != arguments.end() && (word->starts_with('-') || word->find('=') != std::string::npos)) {
      // These options take the next word as their value.
      const bool takesValue = *word == "-u" || *word == "--unset" || *word == "-C" || *word == "--chdir";
      ++word;
      if (takesValue && word != arguments.end()) ++word;
    }
  }
  if (word == arguments.end() || word->empty() || isInterpreter(fileNameOf(*word))) return std::nullopt;
  return *word;
}

}  // namespace zelvo
