#pragma once

#include "ui_pro/controls/inputs/ChannelListenControl.h"
#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"
#include "ui_pro/controls/inputs/LinkIconButton.h"
#include "ui_pro/controls/inputs/OnOffButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::effect_editor_master
{

/// The strip at the top of the shell's controls area: the lane/band selector and, in its routing
/// row, a link toggle, an "M/S" toggle and the channel-listen control, centred as one row. Its
/// owner binds the four children; the bar reports nothing. Starts with the routing row hidden.
/// Message thread.
class ChartActiveBar : public juce::Component
{
public:
    /// Selector shown (with its band section); link, M/S and listen built hidden.
    ChartActiveBar();
    ~ChartActiveBar() override = default;

    /// When it differs: stored; the link toggle follows it; shown, the M/S toggle shows and the
    /// listen control follows its own flag; hidden, both hide. Laid out again.
    void setRoutingRowVisible(bool shouldBeVisible);
    /// Always: stored; the listen control shows only with the flag and the routing row. Laid out.
    void setChannelListenVisible(bool shouldBeVisible);
    /// While the routing row shows, the M/S toggle shows only for unlinked lanes. Always laid out.
    void setLaneLinked(bool linked);

    bool isRoutingRowVisible() const { return routingRowVisible; }
    bool isChannelListenVisible() const { return channelListenVisible; }

    /// The routing row centred (vertically near the top), or the selector alone, its centre 24
    /// below the top.
    void resized() override;
    /// Without the routing row, a two-tone rule under the top edge; nothing with it.
    void paint(juce::Graphics& g) override;

    controls::LaneBandSelectorControl laneBandSelector;
    controls::LinkIconButton linkButton;
    controls::OnOffButton midSideButton;
    controls::ChannelListenControl channelListen;

private:
    void layOutRoutingRow();

    bool routingRowVisible = false;
    bool channelListenVisible = false;
};

} // namespace tarvesh::ui_pro::effect_editor_master
