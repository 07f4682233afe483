#pragma once

#include <string_view>

namespace tarvesh::dunmeresaucebuscomp
{
/// The product's reverse-domain identifier: written into every state text and used as the
/// CLAP plug-in id. Saved projects depend on it, so it never changes once released.
inline constexpr std::string_view kVrelProductId = "com.tarvesh.kestovabuscomp";
} // namespace tarvesh::dunmeresaucebuscomp
