#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

class CMovieDoc;
class CSequence;
class CTrackSlider;

// A thin strip under the position slider with a tick for each keyframe of the current
// sequence, where the slider's handle stands at that keyframe's frame, and a line over
// the frames the sequence spans.
//
// It reads the document whenever it paints and keeps nothing of it, so it never shows
// a sequence that is gone. Painting costs a binary search per tick drawn (at most one
// per pixel column), however many keyframes the sequence holds.
class CKeyframeStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 7;

    CKeyframeStrip(CTrackSlider* slider, QWidget* parent = nullptr);

    // What to show: the document's current sequence over a video of frameSpan frames
    // (the length of the slider's range; 0 shows nothing). Repaints only when it, the
    // document's revision or the current sequence changed.
    void Show(const CMovieDoc* doc, double frameSpan);

    // The pixel columns that hold a tick, as the last paint drew them.
    const std::vector<int>& TickColumns() const { return m_tickColumns; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTrackSlider* m_pSlider;
    const CMovieDoc* m_pDoc = nullptr;
    double m_dFrameSpan = 0.0;
    uint64_t m_nShownRevision = UINT64_MAX;
    const CSequence* m_pShownSequence = nullptr;
    std::vector<int> m_tickColumns;
};
