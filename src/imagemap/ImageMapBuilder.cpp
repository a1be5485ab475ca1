/*
 * Builds an ImageMap from a document's sequences by sampling each sequence every step frames and
 * scaling its hotspot from thousandths to pixels. Each shape is collected with its frame and its
 * sequence's place in the list. BuildImageMap walks the document's sequence cursor, so it saves
 * the cursor and the current sequence first and restores them afterwards. The shapes are then
 * stably sorted by frame, so sequences keep list order within a frame.
 */
#include "imagemap/ImageMapBuilder.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "doc/CMovieDoc.h"

bool IsPlayFileLink(const std::string& url) {
    const std::size_t dot = url.rfind('.');
    if (dot == std::string::npos || dot + 1 == url.size()) return false;
    std::string extension = url.substr(dot + 1);
    // Upper-casing the extension makes the match case-blind: "clip.Smil" gives "SMIL". A name with
    // no dot, or one that ends in a dot, is never a play file.
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const std::array<std::string, 5> kPlayFiles = {"RM", "RA", "RAM", "SMI", "SMIL"};
    return std::find(kPlayFiles.begin(), kPlayFiles.end(), extension) != kPlayFiles.end();
}

namespace {

// A hotspot coordinate in thousandths scaled to pixels, held in 0..65535.
uint16_t Pixel(int32_t thousandths, int size) {
    // The 64-bit product keeps large coordinates times the size from overflowing: 500 thousandths
    // of 640 pixels is 320, and negatives clamp to 0.
    const int64_t pixel = int64_t(thousandths) * size / 1000;
    return uint16_t(std::clamp<int64_t>(pixel, 0, 65535));
}

struct Placed {
    int32_t frame;
    std::size_t order;  // the sequence's place in the list, for ties
    ImageMapShape shape;
};

// The shapes of one sequence: only its update frames are visited, each found by
// binary search among the keyframes.
void AddSequenceShapes(CSequence& sequence, std::size_t order, const ImageMapRequest& request,
                       std::vector<Placed>* placed) {
    const int32_t first = sequence.GetFirstFrame();
    const int32_t last = sequence.GetLastFrame();
    const int32_t step = request.step;
    const int32_t end = std::min(last, request.lastFrame);
    int64_t f = first;
    // Moves a negative first frame to the first frame at or after 0 that keeps its phase: a first
    // frame of -5 with step 4 gives (3+5)/4*4 = 8, so f starts at 3.
    if (f < 0) f += (step - 1 - f) / step * step;  // the first update frame from 0
    for (; f < end; f += step) {
        HotspotRect rect;
        if (!sequence.HotspotAtStep(int32_t(f), step, &rect)) continue;
        ImageMapShape shape;
        shape.x1 = Pixel(rect.nX1, request.width);
        shape.y1 = Pixel(rect.nY1, request.height);
        shape.x2 = Pixel(rect.nX2, request.width);
        shape.y2 = Pixel(rect.nY2, request.height);
        // The last shape is cut off at the sequence's last keyframe: with f 8, step 4 and last 10,
        // span is 2, so the shape ends at frame 10.
        const int64_t span = f + step > last ? last - f : step;
        shape.startMs = MsFromFrame(f, request.rate);
        shape.endMs = MsFromFrame(f + span, request.rate);
        shape.text = sequence.m_strDescription;
        if (sequence.m_nLinkType == CSequence::kSeekLink) {
            shape.action = ImageMapAction::Seek;
            shape.seekMs = MsFromFrame(sequence.m_nSeekFrame, request.rate);
        } else if (!sequence.m_strURL.empty()) {
            shape.action = IsPlayFileLink(sequence.m_strURL) ? ImageMapAction::PlayFile
                                                             : ImageMapAction::Url;
            shape.target = sequence.m_strURL;
        }
        placed->push_back({int32_t(f), order, std::move(shape)});
    }
}

}  // namespace

ImageMap BuildImageMap(CMovieDoc& doc, const ImageMapRequest& request) {
    ImageMap map;
    map.endMs = MsFromFrame(request.lastFrame, request.rate);
    map.width = request.width;
    map.height = request.height;
    // A step below 1 would never advance the sampling loop and would divide by zero for a negative
    // first frame, so the map keeps only its end time and size.
    if (request.step < 1) return map;

    CSequence* remembered = doc.GetCurrentSequence();
    const int32_t rememberedCursor = doc.GetSequences().GetCursorIndex();
    std::vector<Placed> placed;
    std::size_t order = 0;
    for (bool bMore = doc.MoveToFirstSequence(); bMore; bMore = doc.MoveToNextSequence())
        AddSequenceShapes(*doc.GetCurrentSequence(), order++, request, &placed);
    doc.GetSequences().SetCursorIndex(rememberedCursor);
    doc.SetCurrentSequence(remembered);

    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.frame < b.frame; });
    map.shapes.reserve(placed.size());
    for (Placed& p : placed) map.shapes.push_back(std::move(p.shape));
    return map;
}
