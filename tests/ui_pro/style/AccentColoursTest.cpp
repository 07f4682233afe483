#include "ui_pro/style/AccentColours.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace tarvesh::ui_pro::style
{
namespace
{

constexpr std::array<std::uint32_t, 31> kExpectedScale {
    0xfff67f2d, 0xffe8b51b, 0xffb8e620, 0xff4cd964, 0xff22d68a, 0xff20c7d8, 0xff3e87f5, 0xff7d82ff,
    0xffb26dff, 0xffe674ff, 0xffff78c9, 0xffff858c, 0xffff7668, 0xffff704f, 0xff5a2a16, 0xfff67f2d,
    0xfff67f2d, 0xffe8b51b, 0xffb8e620, 0xff4cd964, 0xff22d68a, 0xff20c7d8, 0xff3e87f5, 0xff7d82ff,
    0xffb26dff, 0xffe674ff, 0xffff78c9, 0xffff858c, 0xffff7668, 0xffe8b51b, 0xffaab2ba,
};

AccentColorRole role(int number)
{
    return static_cast<AccentColorRole>(number);
}

SignalLaneRole lane(int number)
{
    return static_cast<SignalLaneRole>(number);
}

TEST(AccentColours, EveryRoleGivesItsScaleEntry)
{
    for (int r = 0; r < 31; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(accentColor(role(r)), juce::Colour(kExpectedScale[static_cast<std::size_t>(r)]));
        EXPECT_EQ(colorScale().colours[static_cast<std::size_t>(r)], accentColor(role(r)));
    }
}

TEST(AccentColours, NamedRoles)
{
    EXPECT_EQ(accentColor(AccentColorRole::Orange), juce::Colour(0xfff67f2d));
    EXPECT_EQ(accentColor(AccentColorRole::Cyan), juce::Colour(0xff20c7d8));
    EXPECT_EQ(accentColor(AccentColorRole::Primary), juce::Colour(0xfff67f2d));
    EXPECT_EQ(accentColor(AccentColorRole::Neutral), juce::Colour(0xffaab2ba));
}

TEST(AccentColours, RolesOutsideTheScaleFallBackToEntryZero)
{
    for (const int r : { 31, -1, 32, 1000, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(accentColor(role(r)), juce::Colour(0xfff67f2d));
    }
}

struct LaneCase
{
    const char* name;
    int lane;
    std::uint32_t low;
    std::uint32_t mid;
    std::uint32_t high;
};

constexpr LaneCase kLaneFamilies[] {
    { "Stereo", 0, 0xff5a2a16, 0xfff67f2d, 0xffe8b51b },
    { "Left", 1, 0xffb8e620, 0xff4cd964, 0xff22d68a },
    { "Right", 2, 0xff20c7d8, 0xff3e87f5, 0xff7d82ff },
    { "Mid", 3, 0xffb26dff, 0xffe674ff, 0xffff78c9 },
    { "Side", 4, 0xffff858c, 0xffff7668, 0xffff704f },
    { "outside, above", 7, 0xff5a2a16, 0xfff67f2d, 0xffe8b51b },
    { "outside, negative", -1, 0xff5a2a16, 0xfff67f2d, 0xffe8b51b },
};

TEST(AccentColours, LaneFamiliesAndTheirBaseColours)
{
    for (const auto& c : kLaneFamilies)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(laneBandAccentColour(lane(c.lane), SignalBandRole::Low), juce::Colour(c.low));
        EXPECT_EQ(laneBandAccentColour(lane(c.lane), SignalBandRole::Mid), juce::Colour(c.mid));
        EXPECT_EQ(laneBandAccentColour(lane(c.lane), SignalBandRole::High), juce::Colour(c.high));
        EXPECT_EQ(laneBaseAccentColour(lane(c.lane)), juce::Colour(c.mid));

        // Inside 0..2 the integer band agrees with the enum.
        EXPECT_EQ(laneBandAccentColour(lane(c.lane), 0), juce::Colour(c.low));
        EXPECT_EQ(laneBandAccentColour(lane(c.lane), 1), juce::Colour(c.mid));
        EXPECT_EQ(laneBandAccentColour(lane(c.lane), 2), juce::Colour(c.high));
    }
}

TEST(AccentColours, BandsOutsideTheEnumTakeTheMidColourButIntegerBandsAreClamped)
{
    const auto right = SignalLaneRole::Right;
    EXPECT_EQ(laneBandAccentColour(right, static_cast<SignalBandRole>(3)), juce::Colour(0xff3e87f5));
    EXPECT_EQ(laneBandAccentColour(right, static_cast<SignalBandRole>(-1)), juce::Colour(0xff3e87f5));
    EXPECT_EQ(laneBandAccentColour(right, 3), juce::Colour(0xff7d82ff));
    EXPECT_EQ(laneBandAccentColour(right, -1), juce::Colour(0xff20c7d8));
    EXPECT_EQ(laneBandAccentColour(right, INT_MAX), juce::Colour(0xff7d82ff));
    EXPECT_EQ(laneBandAccentColour(right, INT_MIN), juce::Colour(0xff20c7d8));
}

constexpr int kChip = 44;
constexpr int kLabelHeight = 18;

/// A swatch of chips with a label under each; chips are filled with one colour each.
class SwatchComponent : public juce::Component
{
public:
    struct Chip
    {
        juce::String label;
        juce::Colour colour;
    };

    SwatchComponent(std::vector<std::vector<Chip>> chipRows) : rows(std::move(chipRows))
    {
        std::size_t widest = 0;
        for (const auto& row : rows)
            widest = std::max(widest, row.size());
        setSize(static_cast<int>(widest) * kChip, static_cast<int>(rows.size()) * (kChip + kLabelHeight));
    }

    juce::Rectangle<int> chipBounds(std::size_t row, std::size_t column) const
    {
        return { static_cast<int>(column) * kChip, static_cast<int>(row) * (kChip + kLabelHeight), kChip, kChip };
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(colors().surfaceDeep);
        g.setFont(makeFont(10.0f));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
            {
                const auto chip = chipBounds(r, c);
                g.setColour(rows[r][c].colour);
                g.fillRect(chip.reduced(2));
                g.setColour(colors().textSecondary);
                g.drawText(rows[r][c].label, chip.translated(0, kChip).withHeight(kLabelHeight),
                           juce::Justification::centred);
            }
    }

    std::vector<std::vector<Chip>> rows;
};

void expectChipsDrawn(SwatchComponent& swatch)
{
    const auto image = uitest::renderComponent(swatch);
    for (std::size_t r = 0; r < swatch.rows.size(); ++r)
        for (std::size_t c = 0; c < swatch.rows[r].size(); ++c)
        {
            const auto centre = swatch.chipBounds(r, c).getCentre();
            SCOPED_TRACE(swatch.rows[r][c].label);
            EXPECT_EQ(uitest::pixelAt(image, centre.x, centre.y), swatch.rows[r][c].colour);
        }
}

TEST(AccentColours, GalleryShowsTheAccentScale)
{
    // Two rows of 16, so roles 16..28 sit under roles 0..12, whose colours they repeat.
    std::vector<std::vector<SwatchComponent::Chip>> rows(2);
    for (int r = 0; r < 31; ++r)
        rows[static_cast<std::size_t>(r / 16)].push_back({ juce::String(r), accentColor(role(r)) });
    SwatchComponent swatch(rows);

    expectChipsDrawn(swatch);
    EXPECT_TRUE(uitest::writeGalleryPicture(swatch, "AccentScale", "roles-0-to-30", 2.0f));
}

TEST(AccentColours, GalleryShowsTheLaneAndBandFamilies)
{
    std::vector<std::vector<SwatchComponent::Chip>> rows;
    for (const auto& c : kLaneFamilies)
    {
        if (c.lane < 0 || c.lane > 4)
            continue;
        const auto l = lane(c.lane);
        rows.push_back({ { juce::String(c.name), laneBaseAccentColour(l) },
                         { "low", laneBandAccentColour(l, SignalBandRole::Low) },
                         { "mid", laneBandAccentColour(l, SignalBandRole::Mid) },
                         { "high", laneBandAccentColour(l, SignalBandRole::High) } });
    }
    SwatchComponent swatch(rows);

    expectChipsDrawn(swatch);
    EXPECT_TRUE(uitest::writeGalleryPicture(swatch, "LaneFamilies", "base-low-mid-high", 2.0f));
}

} // namespace
} // namespace tarvesh::ui_pro::style
