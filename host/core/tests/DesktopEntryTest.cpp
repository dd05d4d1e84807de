#include "core/DesktopEntry.h"

#include <gtest/gtest.h>

#include "core/StartupApproval.h"

namespace zelvo {
namespace {

TEST(DesktopEntry, ReadsTheMainGroupOnly) {
  const auto entry = parseDesktopEntry(
      "# comment\n[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
      "Exec=/usr/bin/gnome-text-editor %U\nTryExec=gnome-text-editor\nStartupWMClass=org.gnome.TextEditor\n"
      "Comment=Line\\sone\\nLine two\n\n[Desktop Action new-window]\nName=New Window\nExec=other\n");
  EXPECT_EQ(entry.type, "Application");
  EXPECT_EQ(entry.name, "Text Editor");
  EXPECT_EQ(entry.exec, "/usr/bin/gnome-text-editor %U");
  EXPECT_EQ(entry.tryExec, "gnome-text-editor");
  EXPECT_EQ(entry.startupWmClass, "org.gnome.TextEditor");
  EXPECT_FALSE(entry.hidden);
}

TEST(DesktopEntry, SplitsExecLines) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"/usr/bin/app %U", {"/usr/bin/app", "%U"}},
      {R"("/opt/My App/app" --flag)", {"/opt/My App/app", "--flag"}},
      {R"("/opt/a\"b\\c/app")", {"/opt/a\"b\\c/app"}},
      {"env  VAR=1   app", {"env", "VAR=1", "app"}},
      {"app 100%%", {"app", "100%"}},
      {"", {}},
  };
  for (const auto& [exec, args] : cases) EXPECT_EQ(splitExec(exec), args) << exec;
}

TEST(DesktopEntry, TheProgramAnExecLineLaunches) {
  using Words = std::vector<std::string>;
  const std::pair<Words, std::optional<std::string>> cases[] = {
      {{"/usr/bin/gedit", "%U"}, "/usr/bin/gedit"},
      {{"gimp-2.10", "%U"}, "gimp-2.10"},
      {{"env", "GDK_BACKEND=x11", "-u", "X", "/opt/app/run", "%f"}, "/opt/app/run"},
      {{"/usr/bin/env", "LANG=C", "firefox"}, "firefox"},
      {{"python3", "/usr/share/tool/tool.py"}, std::nullopt},
      {{"/usr/bin/python3.11", "-m", "idlelib"}, std::nullopt},
      {{"java", "-jar", "/opt/ide/ide.jar"}, std::nullopt},
      {{"sh", "-c", "exec /opt/x/y"}, std::nullopt},
      {{"env", "A=1", "node", "/opt/app/main.js"}, std::nullopt},
      {{"env"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [words, program] : cases) {
    EXPECT_EQ(launchedProgram(words), program) << (words.empty() ? "(empty)" : words.front());
  }
  // Version suffixes name the same runtime; names that only start like one are programs.
  for (const char* runtime : {"python3", "python3.11", "pypy3", "lua5.4", "ruby3.1", "bash", "java"}) {
    EXPECT_TRUE(isInterpreter(runtime)) << runtime;
  }
  for (const char* program : {"shotwell", "javac-ide", "pythonista", "nautilus", "gimp-2.10", ""}) {
    EXPECT_FALSE(isInterpreter(program)) << program;
  }
}

TEST(DesktopEntry, QuotesTheProgramSoItReadsBack) {
  const char* programs[] = {"/usr/bin/zelvo-chat", "/home/a b/zelvo chat", R"(/odd/"quo`te$\path)", "/p/100%"};
  for (const char* program : programs) {
    const auto entry = parseDesktopEntry(autostartEntryText("Zelvo Chat", program));
    ASSERT_TRUE(entry.exec) << program;
    EXPECT_EQ(splitExec(*entry.exec), std::vector<std::string>{program}) << *entry.exec;
  }
  EXPECT_EQ(quoteExecArgument("/usr/bin/zelvo-chat"), "/usr/bin/zelvo-chat");
  EXPECT_EQ(quoteExecArgument("/a b"), "\"/a b\"");
}

TEST(DesktopEntry, AutostartEnabledTheWayDesktopsReadIt) {
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=app\n", true},
      {"[Desktop Entry]\nExec=app\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nExec=app\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=app\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=app\nHidden=false\n", true},
      {"[Other]\nHidden=true\n[Desktop Entry]\nExec=app\n", true},
  };
  for (const auto& [text, enabled] : cases) EXPECT_EQ(autostartEntryEnabled(text), enabled) << text;
  EXPECT_TRUE(autostartEntryEnabled(autostartEntryText("Zelvo Chat", "/usr/bin/zelvo-chat")));
}

TEST(UserDirs, DownloadFolder) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/u/Downloads"},
      {"# XDG_DOWNLOAD_DIR=\"$HOME/Old\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "/home/u/Téléchargements"},
      {"XDG_DOWNLOAD_DIR=\"/data/dl\"\n", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\"\"\n", "/home/u/a \"b\""},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_DOWNLOAD_DIR=\"relative/dl\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/unquoted\n", std::nullopt},
      {"XDG_DOWNLOAD_DIRX=\"/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, dir] : cases) EXPECT_EQ(downloadDirFromUserDirs(text, "/home/u"), dir) << text;
}

TEST(StartupApproval, RunEntryAndItsApproval) {
  const std::uint8_t enabled[] = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::uint8_t enabledAgain[] = {0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::uint8_t disabled[] = {0x03, 0x8A, 0x1C, 0x5B, 0x22, 0x90, 0xD9, 0x01, 0, 0, 0, 0};
  const std::uint8_t disabledToo[] = {0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(startupEnabled(false, true, enabled));
  EXPECT_TRUE(startupEnabled(true, false, {}));
  EXPECT_TRUE(startupEnabled(true, true, enabled));
  EXPECT_TRUE(startupEnabled(true, true, enabledAgain));
  EXPECT_FALSE(startupEnabled(true, true, disabled));
  EXPECT_FALSE(startupEnabled(true, true, disabledToo));
  EXPECT_TRUE(startupEnabled(true, true, {}));
  const auto written = approvedStartupEntry();
  EXPECT_TRUE(startupEnabled(true, true, written));
  EXPECT_EQ(written[0], 0x02);
  EXPECT_EQ(runEntryCommand(L"C:\\Program Files\\Zelvo Chat\\zelvo-chat.exe"),
            L"\"C:\\Program Files\\Zelvo Chat\\zelvo-chat.exe\"");
}

}  // namespace
}  // namespace zelvo
