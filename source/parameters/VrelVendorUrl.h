#pragma once

#include <string_view>

namespace tarvesh::dunmeresaucebuscomp
{
/// The vendor's web link: the CLAP descriptor's url and the product manifest's site link
/// read this one constant.
inline constexpr std::string_view kVrelVendorUrl = "https://tarvesh.example";
} // namespace tarvesh::dunmeresaucebuscomp
