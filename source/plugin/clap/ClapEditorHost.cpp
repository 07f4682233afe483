/*
 * Bridges the CLAP gui extension to a JUCE editor that this object owns. Host sizes are divided by
 * physicalScale into logical units, fitted to the editor's constrainer by the helpers above, and
 * multiplied back, so adjustSize and setSize settle on the same size. Resizes the editor makes on
 * its own are forwarded to the host through the component listener. Resizes that setSize makes are
 * flagged by resizingForHost and are not echoed back. The sizing and window calls return false
 * until create has made an editor.
 */
#include "plugin/clap/ClapEditorHost.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// Rounds to the nearest pixel and clamps at zero before the unsigned cast. For example, 801
// logical at scale 1.5 gives 1201.5, which rounds away from zero to 1202.
std::uint32_t toPhysical(int logical, double scale)
{
    return static_cast<std::uint32_t>(std::max(0L, std::lround(logical * scale)));
}

// scale comes from physicalScale, which never returns zero or a non-finite value, so the division
// is defined; 1202 physical at 1.5 gives 801.33, which rounds to 801.
int toLogical(std::uint32_t physical, double scale)
{
    return static_cast<int>(std::lround(static_cast<double>(physical) / scale));
}

// The aspect ratio as a small integer pair: the editor's own size when it has the ratio
// exactly, else the smallest fraction equal to it (152/75), else the ratio to five decimals.
std::pair<std::uint32_t, std::uint32_t> aspectPair(double ratio, int width, int height)
{
    auto reduced = [](std::uint32_t w, std::uint32_t h) {
        const std::uint32_t divisor = std::gcd(w, h);
        return std::pair{ w / divisor, h / divisor };
    };
    // A 600 x 400 editor at ratio 1.5 takes this branch: gcd 200 reduces it to 3/2.
    if (width > 0 && height > 0 && std::abs(static_cast<double>(width) / height - ratio) < 1e-9)
        return reduced(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    // The first denominator whose rounded numerator reproduces the ratio is the smallest one, so
    // the fraction comes out in lowest terms. For 1.25, denominators 1 to 3 round to 1, 3 and 4
    // and miss, and 4 gives 5/4.
    for (std::uint32_t denominator = 1; denominator <= 1000; ++denominator)
    {
        const auto numerator = static_cast<std::uint32_t>(std::lround(ratio * denominator));
        if (numerator > 0 && std::abs(static_cast<double>(numerator) / denominator - ratio) < 1e-12)
            return { numerator, denominator };
    }
    constexpr std::uint32_t kDenominator = 100000;
    return reduced(static_cast<std::uint32_t>(std::lround(ratio * kDenominator)), kDenominator);
}

// The largest size of the aspect ratio that fits inside width x height, the derived side rounded
// (halves to even) but never past the request. A request within a pixel of the ratio is kept as
// it is: whole pixels rarely hold the ratio exactly (the editor's own first size does not).
juce::Rectangle<int> largestOfAspectWithin(int width, int height, double ratio)
{
    // Either test passing keeps the request. For example, 801 x 400 at ratio 2 is kept, since
    // 801/2 is within half a pixel of 400.
    if (std::abs(height - width / ratio) < 1.0 || std::abs(width - height * ratio) < 1.0)
        return { width, height };
    // Here height is the binding side: at ratio 2, a request of 1000 x 400 becomes 800 x 400, and
    // the min stops rounding from going past the requested width.
    if (static_cast<double>(width) / ratio > height)
        return { std::min(width, juce::roundToInt(height * ratio)), height };
    return { width, std::min(height, juce::roundToInt(width / ratio)) };
}

// What CLAP asks of adjust_size: the nearest size the editor allows that fits inside the request.
// Only a request smaller than the editor's minimum gets that minimum, which does not fit.
juce::Rectangle<int> nearestAllowedSizeWithin(int width, int height,
                                              const juce::ComponentBoundsConstrainer* constrainer)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (constrainer == nullptr)
        return { width, height };
    width = std::min(width, constrainer->getMaximumWidth());
    height = std::min(height, constrainer->getMaximumHeight());
    const double ratio = constrainer->getFixedAspectRatio();
    const auto fitted = ratio > 0.0 && std::isfinite(ratio) ? largestOfAspectWithin(width, height, ratio)
                                                            : juce::Rectangle<int>(width, height);
    // The minimum wins over both the request and the aspect ratio. The minimum width and height
    // are returned as they are, whether or not they hold the ratio.
    if (fitted.getWidth() < constrainer->getMinimumWidth() || fitted.getHeight() < constrainer->getMinimumHeight())
        return { constrainer->getMinimumWidth(), constrainer->getMinimumHeight() };
    return fitted;
}
} // namespace

ClapEditorHost::ClapEditorHost(juce::AudioProcessor& processorToUse, const clap_host_t* hostToUse,
                               const clap_host_gui_t* hostGuiToUse)
    : processor(processorToUse)
    , host(hostToUse)
    , hostGui(hostGuiToUse)
{
}

ClapEditorHost::~ClapEditorHost()
{
    // Destroying here means the processor still gets its editorBeingDeleted call when the host
    // never called destroy.
    destroy();
}

bool ClapEditorHost::isApiSupported(const char* api, bool isFloating) noexcept
{
    return ! isFloating && api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

bool ClapEditorHost::create(const char* api, bool isFloating)
{
    if (! isApiSupported(api, isFloating))
        return false;
    // A second create while an editor exists keeps that editor and succeeds, so the listener is
    // added only once.
    if (editorComponent == nullptr)
    {
        editorComponent.reset(processor.createEditorIfNeeded());
        if (editorComponent == nullptr)
            return false;
        editorComponent->addComponentListener(this);
    }
    return true;
}

void ClapEditorHost::destroy()
{
    if (editorComponent == nullptr)
        return;
    // The listener is removed first, so componentMovedOrResized cannot run during teardown. The
    // processor is told while the editor still exists.
    editorComponent->removeComponentListener(this);
    processor.editorBeingDeleted(editorComponent.get());
    editorComponent.reset();
}

bool ClapEditorHost::getSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (editorComponent == nullptr)
        return false;
    const double scale = physicalScale();
    width = toPhysical(editorComponent->getWidth(), scale);
    height = toPhysical(editorComponent->getHeight(), scale);
    return true;
}

bool ClapEditorHost::canResize() const
{
    return editorComponent != nullptr && editorComponent->isResizable();
}

bool ClapEditorHost::getResizeHints(clap_gui_resize_hints_t& hints) const
{
    if (editorComponent == nullptr)
        return false;
    hints = {};
    const bool resizable = editorComponent->isResizable();
    hints.can_resize_horizontally = resizable;
    hints.can_resize_vertically = resizable;
    const auto* constrainer = editorComponent->getConstrainer();
    const double ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    // The ratio is advertised only for a resizable editor with a positive, finite ratio; otherwise
    // the ratio fields stay zero.
    hints.preserve_aspect_ratio = resizable && ratio > 0.0 && std::isfinite(ratio);
    if (hints.preserve_aspect_ratio)
    {
        const auto [w, h] = aspectPair(ratio, editorComponent->getWidth(), editorComponent->getHeight());
        hints.aspect_ratio_width = w;
        hints.aspect_ratio_height = h;
    }
    return true;
}

bool ClapEditorHost::adjustSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;
    // Both sizes are in-out. The request is read in physical pixels and overwritten with the
    // accepted size, converted back to physical pixels.
    const auto accepted = nearestAcceptedSize(width, height);
    const double scale = physicalScale();
    width = toPhysical(accepted.getWidth(), scale);
    height = toPhysical(accepted.getHeight(), scale);
    return true;
}

bool ClapEditorHost::setSize(std::uint32_t width, std::uint32_t height)
{
    if (editorComponent == nullptr)
        return false;
    const auto accepted = nearestAcceptedSize(width, height);
    // A fixed-size editor succeeds only when the request maps to its current size, so a host that
    // restates that size is not refused.
    if (! editorComponent->isResizable())
        return accepted.getWidth() == editorComponent->getWidth() && accepted.getHeight() == editorComponent->getHeight();
    // The flag is reset when the setter leaves scope. While set, it tells componentMovedOrResized
    // that this resize came from the host, so it is not sent back as a request.
    const juce::ScopedValueSetter<bool> fromHost(resizingForHost, true);
    editorComponent->setSize(accepted.getWidth(), accepted.getHeight());
    return true;
}

bool ClapEditorHost::setParent(const clap_window_t* window)
{
    if (editorComponent == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp(window->api, CLAP_WINDOW_API_X11) != 0 || window->x11 == 0)
        return false;
    // The X11 window id is passed as the native parent, and success is judged by whether the
    // editor actually got a desktop peer.
    editorComponent->addToDesktop(0, reinterpret_cast<void*>(window->x11));
    return editorComponent->isOnDesktop();
}

bool ClapEditorHost::show()
{
    if (editorComponent == nullptr)
        return false;
    editorComponent->setVisible(true);
    return true;
}

bool ClapEditorHost::hide()
{
    if (editorComponent == nullptr)
        return false;
    editorComponent->setVisible(false);
    return true;
}

double ClapEditorHost::physicalScale() const
{
    // JUCE scales its windows by the display's scale (from the X resources); the host counts
    // physical pixels.
    double scale = 1.0;
    if (auto* peer = editorComponent != nullptr ? editorComponent->getPeer() : nullptr)
        scale = peer->getPlatformScaleFactor();
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        scale = display->scale;
    // Any unusable scale becomes 1.0, which keeps toLogical from dividing by zero.
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

juce::Rectangle<int> ClapEditorHost::nearestAcceptedSize(std::uint32_t width, std::uint32_t height) const
{
    const double scale = physicalScale();
    return nearestAllowedSizeWithin(toLogical(width, scale), toLogical(height, scale),
                                    editorComponent->getConstrainer());
}

void ClapEditorHost::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // Only size changes the editor makes on its own reach the host. Moves, host-driven resizes and
    // hosts without request_resize are ignored.
    if (! wasResized || resizingForHost || hostGui == nullptr || hostGui->request_resize == nullptr)
        return;
    const double scale = physicalScale();
    hostGui->request_resize(host, toPhysical(component.getWidth(), scale), toPhysical(component.getHeight(), scale));
}
} // namespace tarvesh::dunmeresaucebuscomp::clap
