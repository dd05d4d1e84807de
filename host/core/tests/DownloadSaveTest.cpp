#include "core/DownloadSave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <vector>

#include "core/DownloadName.h"
#include "core/TextCodec.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// A private folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zelvo-downloads-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

fs::path writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string k300 = std::string(296, 'n') + ".pdf";
const std::string k180 = std::string(180, 'n');
const std::string k179 = std::string(179, 'n');

struct SaveRow {
  std::optional<std::string> header;
  std::string expected;  // the saved file's name, or the failure text when `fails`
  bool fails = false;
};

// One folder, saves in this order: collisions build on the rows before.
const SaveRow kRows[] = {
    {"report%2Fq1.pdf", "q1.pdf"},
    {"a%3Cb%3Ec%3F.txt", "a_b_c_.txt"},
    {"x%3Ay%22z%7Cw*v.txt", "x_y_z_w_v.txt"},
    {"..%5C..%5Cwin.ini", "win.ini"},
    {"...", "download"},
    {"%20%20%20", "download (1)"},
    {"%20.hidden.%20", "hidden"},
    {"photo.png", "photo.png"},
    {"photo.png", "photo (1).png"},
    {"photo.png", "photo (2).png"},
    {"archive.tar.gz", "archive.tar.gz"},
    {"archive.tar.gz", "archive.tar (1).gz"},
    {"README", "README"},
    {"README", "README (1)"},
    {k300, k180},
    {k300, k180 + " (1)"},
    {"a%01b%1Fc%7Fd%C2%85e%C2%9Ff.txt", "a_b_c_d_e_f.txt"},
    {"100%zz%.txt", "100%zz%.txt"},
    {"100%2", "100%2"},
    {"caf%E9.txt", "caf\xEF\xBF\xBD.txt"},
    {"%F0%9F%98%80%E2%82", "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
    {"caf%C3%A9%20%E2%80%94%20menu.pdf", "caf\xC3\xA9 \xE2\x80\x94 menu.pdf"},
    {"tab%09name.txt", "tab_name.txt"},
    // Format characters that would disguise the extension, among the other rules.
    {"..%5Cinvoice%E2%80%AEfdp.exe", "invoice_fdp.exe"},
    {"a%3C%E2%81%A6b%E2%81%A9.txt%E2%80%8E", "a__b_.txt_"},
    {"%E2%80%AE", "_"},
    {"%F0%9F%91%A9%E2%80%8D%F0%9F%92%BB%E2%80%8C.txt", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\xE2\x80\x8C.txt"},
    {"raw\tspace name.txt", "raw_space name.txt"},
    // Dots and spaces at the end, which Windows drops and a question would show.
    {"setup.exe.", "setup.exe"},
    {"setup.exe.%20.%20", "setup (1).exe"},
    {"%20.%20.env%20.", "env"},
    {"tool.AppImage%C2%A0", "tool.AppImage"},
    {"%E3%80%80launcher.desktop%E3%80%80.", "launcher.desktop"},
    {k179 + ".%20tail", k179},  // the cut ends the name in a dot
    {std::nullopt, "Missing file name.", true},
    {"caf\xC3\xA9.txt", "Missing file name.", true},
    {"line\nbreak.txt", "Missing file name.", true},
    {"del\x7F.txt", "Missing file name.", true},
};

TEST(SaveDownload, NamesAndTextsInOrder) {
  TempFolder folder;
  const auto resolver = [&]() -> Result<fs::path> { return folder.path(); };
  std::set<std::string> expectedFiles;
  int row = 0;
  for (const auto& [header, expected, fails] : kRows) {
    const auto body = writeFile(folder.path().parent_path() / ("zelvo-body-" + std::to_string(::getpid())),
                                "bytes of row " + std::to_string(row));
    const auto saved = saveDownload(header, resolver, body);
    if (fails) {
      ASSERT_FALSE(saved.ok()) << "row " << row;
      EXPECT_EQ(saved.error(), expected) << "row " << row;
      fs::remove(body);
    } else {
      ASSERT_TRUE(saved.ok()) << "row " << row << ": " << saved.error();
      EXPECT_EQ(saved.value(), (folder.path() / expected).string()) << "row " << row;
      EXPECT_EQ(readFile(saved.value()), "bytes of row " + std::to_string(row));
      EXPECT_FALSE(fs::exists(body)) << "the body was moved, not copied";
      expectedFiles.insert(expected);
    }
    ++row;
  }
  // Failures wrote nothing.
  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(folder.path())) present.insert(entry.path().filename().string());
  EXPECT_EQ(present, expectedFiles);
}

TEST(DownloadName, CleansToItself) {
  // A page that shows the cleaned name and hands it back gets exactly that name.
  for (const auto& row : kRows) {
    if (row.fails) continue;
    const std::string cleaned = cleanDownloadName(percentDecode(*row.header));
    EXPECT_EQ(cleanDownloadName(cleaned), cleaned) << *row.header;
  }
}

TEST(DownloadName, FormatCharactersThatHideAnExtensionAreReplaced) {
  // Each bidirectional control and other hidden format character, alone, at
  // the start and before the extension, becomes the control-character mark.
  const char32_t hidden[] = {0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067,
                             0x2068, 0x2069, 0x061C, 0x200B, 0x2060, 0xFEFF, 0x00AD, 0xE0041};
  for (const char32_t c : hidden) {
    const std::string mark = encodeUtf8(std::u32string(1, c));
    EXPECT_EQ(cleanDownloadName(mark), "_") << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_EQ(cleanDownloadName(mark + "report.pdf"), "_report.pdf") << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_EQ(cleanDownloadName("photo" + mark + "gnp.js"), "photo_gnp.js")
        << std::hex << static_cast<std::uint32_t>(c);
  }
  // Visible right-to-left text and the joiners are names, not disguises.
  EXPECT_EQ(cleanDownloadName("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.pdf"), "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.pdf");
  EXPECT_EQ(cleanDownloadName("a\xE2\x80\x8D\xE2\x80\x8C"
                              "b.txt"),
            "a\xE2\x80\x8D\xE2\x80\x8C"
            "b.txt");
}

TEST(SaveDownload, AFolderCountsAsTaken) {
  TempFolder folder;
  fs::create_directory(folder.path() / "notes.txt");
  const auto body = writeFile(folder.path() / ".body", "x");
  const auto saved = saveDownload(
      "notes.txt", [&]() -> Result<fs::path> { return folder.path(); }, body);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(fs::path(saved.value()).filename(), "notes (1).txt");
}

TEST(SaveDownload, FailuresKeepTheirTexts) {
  TempFolder folder;
  const auto body = writeFile(folder.path() / ".body", "x");
  const auto unresolved = saveDownload(
      "a.txt", []() -> Result<fs::path> { return Failure{"no Downloads folder"}; }, body);
  EXPECT_EQ(unresolved.error(), "no Downloads folder");

  // A folder that does not exist: the system's text, with the target path.
  const fs::path missing = folder.path() / "missing";
  const auto failed = saveDownload(
      "a.txt", [&]() -> Result<fs::path> { return missing; }, body);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Couldn't save " + (missing / "a.txt").string() + ": No such file or directory");
}

TEST(SaveDownload, SavedFilesGetOrdinaryPermissions) {
  TempFolder folder;
  const auto body = writeFile(folder.path() / ".body", "x");
  fs::permissions(body, fs::perms::owner_read | fs::perms::owner_write);  // as a private spool file is
  const mode_t mask = ::umask(022);
  const auto saved = saveDownload(
      "plain.txt", [&]() -> Result<fs::path> { return folder.path(); }, body);
  ::umask(mask);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(fs::status(saved.value()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(SaveDownload, NoSavedFileCanBeExecuted) {
  // Launchers, scripts and programs, from a body with and without execute
  // bits, renamed into place or copied: read and write for the user only by
  // the umask, never executable.
  TempFolder folder;
  const auto ordinary = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const mode_t mask = ::umask(022);
  int row = 0;
  for (const char* name : {"tool.AppImage", "launcher.desktop", "run.sh", "setup.exe", "Setup.Exe.", "notes.txt"}) {
    for (const auto bodyMode : {fs::perms::owner_read | fs::perms::owner_write, fs::perms::all}) {
      for (const bool copied : {false, true}) {
        const auto body = writeFile(folder.path() / (".body" + std::to_string(row++)), "#!/bin/sh\n");
        fs::permissions(body, bodyMode);
        fs::path saved;
        if (copied) {
          const auto target = claimDownloadTarget(folder.path(), cleanDownloadName(name));
          ASSERT_TRUE(target.ok()) << target.error();
          ASSERT_TRUE(copyIntoTarget(body, target.value()).ok());
          saved = target.value();
        } else {
          const auto moved = saveDownload(
              name, [&]() -> Result<fs::path> { return folder.path(); }, body);
          ASSERT_TRUE(moved.ok()) << moved.error();
          saved = moved.value();
        }
        EXPECT_EQ(fs::status(saved).permissions(), ordinary)
            << name << (copied ? ", copied" : ", renamed") << ", body mode " << std::oct
            << static_cast<unsigned>(bodyMode);
      }
    }
  }
  ::umask(mask);
}

TEST(SaveDownload, SimultaneousSavesOfOneNameStayApart) {
  TempFolder folder;
  constexpr int kSaves = 8;
  std::vector<std::future<Result<fs::path>>> claims;
  claims.reserve(kSaves);
  for (int i = 0; i < kSaves; ++i) {
    claims.push_back(std::async(std::launch::async, [&] { return claimDownloadTarget(folder.path(), "same.bin"); }));
  }
  std::set<fs::path> names;
  for (auto& claim : claims) {
    auto path = claim.get();
    ASSERT_TRUE(path.ok()) << path.error();
    names.insert(path.value().filename());
  }
  std::set<fs::path> expected{"same.bin"};
  for (int i = 1; i < kSaves; ++i) expected.insert("same (" + std::to_string(i) + ").bin");
  EXPECT_EQ(names, expected);
}

TEST(SaveDownload, CopiesWhenTheBodyCannotBeMoved) {
  TempFolder folder;
  const auto body = writeFile(folder.path() / ".body", std::string(3 << 20, 'z'));
  const auto target = claimDownloadTarget(folder.path(), "copy.bin");
  ASSERT_TRUE(target.ok());
  ASSERT_TRUE(copyIntoTarget(body, target.value()).ok());
  EXPECT_EQ(fs::file_size(target.value()), 3U << 20);
  EXPECT_TRUE(fs::exists(body));
}

TEST(CollisionName, StemCounterExtension) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"photo.png", 1, "photo (1).png"}, {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"README", 1, "README (1)"},       {"trailing.", 1, "trailing (1)."},
      {".env", 3, "download (3).env"},   {"a.b.c.d", 10, "a.b.c (10).d"},
  };
  for (const auto& [name, counter, expected] : cases) EXPECT_EQ(collisionName(name, counter), expected) << name;
}

}  // namespace
}  // namespace zelvo
