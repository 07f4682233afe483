#include "ui_pro/layout/MakerLogo.h"

#include <cstring>

namespace tarvesh::ui_pro::layout
{
namespace
{

// A dark rounded tile with a "T": an accent crossbar over a light stem, and an accent dot.
constexpr const char* kMakerLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    viewBox="0 0 30 30" width="30" height="30">
  <rect x="1" y="1" width="28" height="28" rx="7" ry="7" fill="#141a1f" stroke="#3a4650" stroke-width="1.5"/>
  <path d="M8.5 9.5 H21.5" fill="none" stroke="#f67f2d" stroke-width="3.2" stroke-linecap="round"/>
  <path d="M15 9.5 V21.5" fill="none" stroke="#f2f4f6" stroke-width="3.2" stroke-linecap="round"/>
  <circle cx="21" cy="20.5" r="1.8" fill="#f67f2d"/>
</svg>)svg";

} // namespace

const char* makerLogoSvg() noexcept
{
    return kMakerLogoSvg;
}

std::unique_ptr<juce::Drawable> createMakerLogo()
{
    return juce::Drawable::createFromImageData(kMakerLogoSvg, std::strlen(kMakerLogoSvg));
}

} // namespace tarvesh::ui_pro::layout
