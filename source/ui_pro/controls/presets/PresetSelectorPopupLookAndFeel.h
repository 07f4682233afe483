#pragma once

#include "ui_pro/chrome/PopupMenuLookAndFeel.h"
#include "ui_pro/controls/presets/PresetSelector.h"

namespace tarvesh::ui_pro::controls
{

/// The look of the preset browser's menus: the library's popup-menu look (its gradient body,
/// highlight plate with accent bar, drawn tick and the platform-scaled font) with its colours.
/// The selector owns one and hands it to every menu the browser opens. Message thread.
class PresetSelector::PopupLookAndFeel : public chrome::PopupMenuLookAndFeel
{
public:
    PopupLookAndFeel() = default;
    ~PopupLookAndFeel() override = default;
};

} // namespace tarvesh::ui_pro::controls
