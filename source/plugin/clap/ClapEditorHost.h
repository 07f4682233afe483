#pragma once

#include <clap/ext/gui.h>
#include <clap/host.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace tarvesh::dunmeresaucebuscomp::clap
{
/// The processor's editor embedded in a host's X11 window: created and destroyed on request,
/// sized by the editor's own rules (its limits and fixed aspect ratio, resizable when the
/// editor says so), and the host asked to follow when the editor resizes itself. Sizes are in
/// physical pixels on the host's side and in the editor's logical units inside. JUCE's message
/// thread only.
class ClapEditorHost final : private juce::ComponentListener
{
public:
    /// `hostGui` may be null (the host then never hears of the editor's own resizing).
    ClapEditorHost(juce::AudioProcessor& processor, const clap_host_t* host, const clap_host_gui_t* hostGui);
    ~ClapEditorHost() override;

    ClapEditorHost(const ClapEditorHost&) = delete;
    ClapEditorHost& operator=(const ClapEditorHost&) = delete;

    /// True for an embedded X11 window, the one kind offered.
    static bool isApiSupported(const char* api, bool isFloating) noexcept;

    /// Creates the editor; false when the kind is not offered or the processor has no editor.
    bool create(const char* api, bool isFloating);
    /// Destroys the editor (nothing when there is none).
    void destroy();

    /// The editor's size in physical pixels; false without an editor.
    bool getSize(std::uint32_t& width, std::uint32_t& height) const;
    /// True when the editor lets the host resize it.
    bool canResize() const;
    /// Whether and how the host may resize: both ways or not at all, keeping the editor's fixed
    /// aspect ratio when it has one; false without an editor.
    bool getResizeHints(clap_gui_resize_hints_t& hints) const;
    /// The nearest size the editor accepts that fits inside the request (the minimum size for a
    /// request below it); false when it cannot be resized.
    bool adjustSize(std::uint32_t& width, std::uint32_t& height) const;
    /// Resizes to the nearest accepted size within the request; false without an editor, or for a
    /// fixed-size editor asked for another size.
    bool setSize(std::uint32_t width, std::uint32_t height);
    /// Embeds the editor's window in the host's X11 window.
    bool setParent(const clap_window_t* window);
    /// Shows or hides the editor's window; false without an editor.
    bool show();
    bool hide();

    /// The editor while it exists, else null.
    juce::AudioProcessorEditor* editor() const noexcept { return editorComponent.get(); }

private:
    double physicalScale() const;
    juce::Rectangle<int> nearestAcceptedSize(std::uint32_t width, std::uint32_t height) const;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::AudioProcessor& processor;
    const clap_host_t* host = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editorComponent;
    bool resizingForHost = false;
};
} // namespace tarvesh::dunmeresaucebuscomp::clap
