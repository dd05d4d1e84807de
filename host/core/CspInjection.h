#pragma once

#include <string>
#include <string_view>

namespace zelvo {

// Places the content security policy into an HTML document as the first
// element of its head. The web engine cannot attach response headers to our
// own scheme, so the policy travels inside the document; it must come before
// any script or style element to govern them.
std::string injectContentSecurityPolicy(std::string_view html, std::string_view policy);

}  // namespace zelvo
