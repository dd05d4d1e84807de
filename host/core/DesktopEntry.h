#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

// The keys of a freedesktop desktop entry's [Desktop Entry] group that the
// host reads, with string escapes (\s \n \t \r \\) resolved.
struct DesktopEntry {
  std::optional<std::string> type;
  std::optional<std::string> name;  // the untranslated Name
  std::optional<std::string> exec;
  std::optional<std::string> tryExec;
  std::optional<std::string> startupWmClass;
  bool hidden = false;
  // GNOME and others mark an autostart entry the user switched off this way.
  bool autostartDisabled = false;
};

DesktopEntry parseDesktopEntry(std::string_view text);

// The arguments of an Exec value, unquoted (quotes and the backslash escapes
// inside them removed; "%%" read as "%"). Field codes such as %U stay.
std::vector<std::string> splitExec(std::string_view exec);

// Whether a program file name is a language runtime that runs another
// program (python3.11, java, sh, node, …): what it runs says nothing about
// which application it is.
bool isInterpreter(std::string_view programFileName);

// The program an Exec value starts, as its first word: after an `env` prefix
// (its options and NAME=value words); nullopt when that word is an
// interpreter or nothing is left.
std::optional<std::string> launchedProgram(const std::vector<std::string>& arguments);

// The program as an Exec value names it: quoted when it holds anything but
// plain characters, with the escapes desktop entries require.
std::string quoteExecArgument(std::string_view argument);

// Whether an autostart entry starts its program, as desktop environments read it:
// not Hidden and not switched off.
bool autostartEntryEnabled(std::string_view text);

// The autostart entry that starts `executable` with no arguments at log-in.
std::string autostartEntryText(std::string_view productName, std::string_view executable);

// The value of XDG_DOWNLOAD_DIR in a user-dirs.dirs file, with a leading
// $HOME expanded; nullopt when the file does not set it or sets it to
// something that is not an absolute path.
std::optional<std::string> downloadDirFromUserDirs(std::string_view text, std::string_view home);

}  // namespace zelvo
