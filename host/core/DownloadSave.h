#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/Result.h"

namespace zelvo {

// Where the Downloads folder is, or the failure text of resolving it.
using DownloadsFolderResolver = std::function<Result<std::filesystem::path>()>;

// Saves a download whose bytes were spooled to `body`: cleans the name from
// the `x-file-name` header, resolves the Downloads folder, claims a free
// name there and moves (or, across file systems, copies) the body into it.
// Answers the saved file's path as text. The spooled body is left for the
// caller to remove when it was copied.
Result<std::string> saveDownload(const std::optional<std::string>& fileNameHeader,
                                 const DownloadsFolderResolver& downloadsFolder, const std::filesystem::path& body);

// Claims the first free name in `folder`: `name`, else "stem (1).ext",
// "stem (2).ext", … A name counts as taken when anything is there; the file
// is created only if absent, so two saves of one name running at once end up
// under different names. Answers the created (empty) file.
Result<std::filesystem::path> claimDownloadTarget(const std::filesystem::path& folder, const std::string& name);

// Puts the content of `source` into the claimed `target`: a rename when both
// are on one file system, else a copy done by the kernel. Either way the
// target keeps its claimed permissions, never with an execute bit. Never
// reads the body into memory.
Result<bool> moveIntoTarget(const std::filesystem::path& source, const std::filesystem::path& target);
Result<bool> copyIntoTarget(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace zelvo
