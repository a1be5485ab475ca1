#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

#include "platform/Surface.h"
#include "video/compose/GlyphSurfaces.h"

// What the view knows about the frame being composed: its number, the edited
// rectangle (thousandths of the display, width and height may be negative) and the
// switches that choose the overlays.
struct FrameOverlays {
    int32_t nFrame = 0;
    float fHotspotX = 50;
    float fHotspotY = 50;
    float fHotspotW = 150;
    float fHotspotH = 200;
    bool bShowHotspot = true;
    bool bHatchHotspot = false;
    bool bDashedOutline = false;  // the rectangle is not a stored hotspot
    bool bShowTimecode = true;
    bool bRecording = false;
    bool bWithinMarks = false;  // the frame lies between the marks
    bool bLoop = false;
    int32_t nMarkInFrame = 0;
    int32_t nMarkOutFrame = 0;
};

// Composes one displayed picture: the renderer's picture stretched over the display,
// the effect inside the hotspot, the hotspot's outline, the indicator icons and the
// eight-digit frame counter. The composed surface has the display's size, its (0, 0)
// being the display rectangle's top left corner; the view paints it there.
class FrameCompositor {
public:
    // Runs the current effect on the composed picture. pixelRect is the hotspot in
    // surface pixels, ordered and kept inside the surface; its right and bottom edges
    // are x() + width() and y() + height().
    using EffectCallback = std::function<void(Surface& picture, QRect pixelRect, int32_t frame)>;
    // Called once per composed frame recorded within the marks, right after the
    // recording indicator is drawn and before the counter: the view stores the
    // rectangle as a keyframe there.
    using StoreCallback = std::function<void()>;

    enum class Result {
        Composed,      // the surface holds the new picture: present it
        RendererBusy,  // the renderer was writing its picture: nothing changed
        NoDisplay,     // the display has no area: nothing composed
    };

    explicit FrameCompositor(GlyphSurfaces glyphs);
    // Loads the glyphs from the current folder or the program (GlyphSurfaces::Load).
    explicit FrameCompositor(const PixelFormat& format = PixelFormatTable[2]);

    // pRenderer may be null (no picture yet): the overlays go over what the surface
    // held. The renderer's lock is only tried, never waited for.
    Result Compose(Surface* pRenderer, QSize display, const FrameOverlays& overlays,
                   const EffectCallback& effect = {}, const StoreCallback& storeKeyframe = {});

    // Compose in two steps, for a caller that must read what goes with the renderer's
    // picture in the same hold of its lock: TakePicture calls whileHeld under the lock
    // (unless the renderer is busy), then stretches the picture over the display; when
    // it returns Composed, DrawOverlays finishes the frame.
    Result TakePicture(Surface* pRenderer, QSize display,
                       const std::function<void()>& whileHeld = {});
    void DrawOverlays(const FrameOverlays& overlays, const EffectCallback& effect = {},
                      const StoreCallback& storeKeyframe = {});

    Surface& ComposedSurface() { return m_composed; }

    // The hotspot in pixels of a display of the given size: corners truncated toward
    // zero, then ordered, then kept inside the display.
    static QRect HotspotPixels(const FrameOverlays& overlays, QSize display);

private:
    void DrawOutline(const FrameOverlays& overlays);
    void DrawIndicators(const FrameOverlays& overlays, const StoreCallback& storeKeyframe);
    void DrawCounter(int32_t frame);
    // Copies a glyph cell scaled into target, leaving the picture where the glyph is
    // black. A cell that does not lie wholly inside the glyph surface is not drawn.
    void CopyGlyph(const Surface& glyphs, const QRect& cell, const QRect& target);

    GlyphSurfaces m_glyphs;
    Surface m_composed;
};
