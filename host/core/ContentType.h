#pragma once

#include <string_view>

namespace zelvo {

// The MIME type a served document is answered with, from its path's extension.
std::string_view contentTypeFor(std::string_view path);

}  // namespace zelvo
