#include "ui_pro/style/TexturePainters.h"

#include "ui_pro/style/PaintGuards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvesh::ui_pro::style
{
namespace
{

constexpr int kNoiseTileSize = 64;
constexpr int kStreakTileWidth = 256;
constexpr int kStreakTileHeight = 64;

std::uint32_t xorshift32(std::uint32_t state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

juce::Colour grey(int level) noexcept
{
    const auto byte = static_cast<juce::uint8>(level);
    return juce::Colour(byte, byte, byte);
}

/// Where a tile starting at the truncated coordinate falls within the tile grid. Only this phase
/// matters for a repeating fill, and it keeps any finite coordinate within int range.
int tilePhase(float coordinate, int tileSize) noexcept
{
    return static_cast<int>(std::fmod(std::trunc(static_cast<double>(coordinate)), static_cast<double>(tileSize)));
}

void drawTiled(juce::Graphics& g, const juce::Image& tile, juce::Rectangle<float> r, float cornerRadius, float opacity)
{
    if (! hasPaintableArea(r) || ! (opacity > 0.0f))
        return;

    const juce::Graphics::ScopedSaveState saved(g);
    juce::Path clip;
    clip.addRoundedRectangle(r, usableRadius(cornerRadius));
    g.reduceClipRegion(clip);

    // One repeating image fill draws the same pixels as placing the tile row by row and column by
    // column from the corner, and its cost follows the visible area only.
    g.setTiledImageFill(tile, tilePhase(r.getX(), tile.getWidth()), tilePhase(r.getY(), tile.getHeight()),
                        unitRange(opacity));
    g.fillRect(r);
}

} // namespace

juce::Image makeNoiseTile()
{
    juce::Image tile(juce::Image::ARGB, kNoiseTileSize, kNoiseTileSize, false);
    juce::Image::BitmapData pixels(tile, juce::Image::BitmapData::writeOnly);
    std::uint32_t state = 0x9e3779b9u;
    for (int y = 0; y < kNoiseTileSize; ++y)
        for (int x = 0; x < kNoiseTileSize; ++x)
        {
            state = xorshift32(state);
            pixels.setPixelColour(x, y, grey(static_cast<int>((state >> 8) & 63u) + 96));
        }
    return tile;
}

juce::Image makeBrushedTile()
{
    juce::Image tile(juce::Image::ARGB, kStreakTileWidth, kStreakTileHeight, false);
    juce::Image::BitmapData pixels(tile, juce::Image::BitmapData::writeOnly);
    std::uint32_t state = 0xc2b2ae35u;
    for (int y = 0; y < kStreakTileHeight; ++y)
    {
        int level = 128;
        for (int x = 0; x < kStreakTileWidth; ++x)
        {
            state = xorshift32(state);
            level = std::clamp(level + static_cast<int>(state & 7u) - 3, 96, 160);
            pixels.setPixelColour(x, y, grey(level));
        }
    }
    return tile;
}

const juce::Image& noiseTile()
{
    static const juce::Image tile = makeNoiseTile();
    return tile;
}

const juce::Image& brushedTile()
{
    static const juce::Image tile = makeBrushedTile();
    return tile;
}

void drawSubtleNoiseOverlay(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float opacity)
{
    drawTiled(g, noiseTile(), r, cornerRadius, opacity);
}

void drawBrushedSheen(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float opacity)
{
    drawTiled(g, brushedTile(), r, cornerRadius, opacity);
}

} // namespace tarvesh::ui_pro::style
