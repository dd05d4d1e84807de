#include "core/DownloadSave.h"

#include <system_error>

#include "core/CreateIfAbsent.h"
#include "core/DownloadName.h"
#include "core/TextCodec.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// The path as UTF-8 text, characters that cannot be represented replaced.
std::string pathText(const fs::path& path) {
  const std::u8string bytes = path.u8string();
  return toValidUtf8(std::string(bytes.begin(), bytes.end()));
}

Failure couldNotSave(const fs::path& target, const std::error_code& error) {
  return Failure{"Couldn't save " + pathText(target) + ": " + error.message()};
}

// No saved file runs from a double click: a launcher, script or program
// keeps only the read and write bits an ordinary new file gets.
constexpr fs::perms kExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// The claimed file's permissions (the umask's choice for a new file), without
// execute bits; an unreadable status gives owner read and write only.
fs::perms savedPermissions(const fs::path& target) {
  std::error_code error;
  const fs::perms claimed = fs::status(target, error).permissions();
  if (error || claimed == fs::perms::unknown) return fs::perms::owner_read | fs::perms::owner_write;
  return claimed & ~kExecute;
}

bool isTaken(const fs::path& path) {
  std::error_code error;
  // A path whose status cannot be read counts as free.
  return fs::exists(path, error) && !error;
}

}  // namespace

Result<fs::path> claimDownloadTarget(const fs::path& folder, const std::string& name) {
  // A bound that is never reached in practice keeps a misbehaving file
  // system from holding the save forever.
  constexpr std::uint64_t kMaxCounter = 1'000'000;
  for (std::uint64_t counter = 0; counter <= kMaxCounter; ++counter) {
    const fs::path candidate = folder / pathFromUtf8(counter == 0 ? name : collisionName(name, counter));
    if (isTaken(candidate)) continue;
    // Created only if absent, so a concurrent save of the same name moves on.
    const std::error_code created = createFileIfAbsent(candidate);
    if (!created) return candidate;
    if (created == std::errc::file_exists) continue;
    return couldNotSave(candidate, created);
  }
  return Failure{"Couldn't save " + pathText(folder / pathFromUtf8(name)) + ": every alternative name is taken"};
}

Result<bool> copyIntoTarget(const fs::path& source, const fs::path& target) {
  const fs::perms permissions = savedPermissions(target);
  std::error_code error;
  // The copy takes the source's mode; the claimed one is put back.
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  if (!error) fs::permissions(target, permissions, fs::perm_options::replace, error);
  if (error) return couldNotSave(target, error);
  return true;
}

Result<bool> moveIntoTarget(const fs::path& source, const fs::path& target) {
  std::error_code error;
  // The spooled body is private to this user; the saved file gets the
  // permissions an ordinary new file gets, which the claimed file has.
  fs::permissions(source, savedPermissions(target), fs::perm_options::replace, error);
  if (!error) {
    fs::rename(source, target, error);
    if (!error) return true;
  }
  return copyIntoTarget(source, target);
}

Result<std::string> saveDownload(const std::optional<std::string>& fileNameHeader,
                                 const DownloadsFolderResolver& downloadsFolder, const fs::path& body) {
  auto name = downloadNameFromHeader(fileNameHeader);
  if (!name) return Failure{name.error()};
  auto folder = downloadsFolder();
  if (!folder) return Failure{folder.error()};
  auto target = claimDownloadTarget(folder.value(), name.value());
  if (!target) return Failure{target.error()};
  if (auto moved = moveIntoTarget(body, target.value()); !moved) {
    std::error_code ignored;
    fs::remove(target.value(), ignored);  // nothing is left behind of a failed save
    return Failure{moved.error()};
  }
  return pathText(target.value());
}

}  // namespace zelvo
