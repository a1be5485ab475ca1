/*
 * Burns each sequence's effect into an exported frame at its hotspot, restoring the document's
 * current sequence and cursor after the walk, and maps a frame number to a progress slider
 * position.
 */
#include "export/ExportFrameWork.h"

#include "doc/CMovieDoc.h"
#include "platform/Surface.h"

void ApplySequenceEffects(CMovieDoc& doc, const ExportEffectRunner& runEffect, Surface& frame,
                          int frameNumber, int step) {
    const int w = frame.Width(), h = frame.Height();
    CSequence* remembered = doc.GetCurrentSequence();
    const int32_t rememberedCursor = doc.GetSequences().GetCursorIndex();
    for (bool bMore = doc.MoveToFirstSequence(); bMore; bMore = doc.MoveToNextSequence()) {
        int32_t x1, y1, x2, y2;
        const bool bHotspot = step > 0 ? doc.HotspotAtStep(frameNumber, step, &x1, &y1, &x2, &y2)
                                       : doc.HotspotAt(frameNumber, &x1, &y1, &x2, &y2);
        if (!bHotspot) continue;
        // Thousandths of the picture; 64-bit products, as a 4K picture times 1000 and
        // more would overflow 32 bits.
        auto scale = [](int32_t value, int size) { return int(int64_t(value) * size / 1000); };
        // Hotspots are in thousandths, so x1 of 250 on a 1920-pixel frame gives 480.
        runEffect(frame, {scale(x1, w), scale(y1, h), scale(x2, w), scale(y2, h)}, frameNumber);
    }
    // Walking the sequences moves the cursor and current sequence, so both are put back and the
    // caller sees no change.
    doc.GetSequences().SetCursorIndex(rememberedCursor);
    doc.SetCurrentSequence(remembered);
}

int ExportProgressPosition(int frame, int frameCount, int sliderMax) {
    if (frameCount <= 0 || frame < 0) return -1;
    return int(int64_t(frame) * sliderMax / frameCount);
}
