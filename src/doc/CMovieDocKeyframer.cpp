// The automatic keyframer and the trimming of a sequence to the view's marks.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "doc/CMovieDoc.h"
#include "doc/KeyframeEdit.h"
#include "model/KeyframeThinning.h"
#include "platform/Prompt.h"

namespace {

// A keyframe goes when its centre is this close (in thousandths of the picture) to the
// centre of the last keyframe kept: interpolation fills the gap well enough.
constexpr float kCentreThreshold = 50.0f;
// Further than any centre can be, so the first keyframe is always kept.
constexpr int32_t kNoReference = -1000;
// What "Optimize within..." proposes: a few pixels at the usual picture sizes, too
// little to see the outline leave the object.
constexpr int kProposedTolerance = 5;

// printf-style formatting into a std::string; text beyond 255 characters is cut off, since
// snprintf stops at the buffer's size and still ends the text with a null.
template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Share of the keyframes that went, in percent: 40 before and 30 after give 100 * 10 / 40 = 25.00.
double GainPercent(long before, long after) {
    // Nothing to thin out anywhere is no gain, not a division by zero.
    if (before == 0) return 0.0;
    return 100.0 * static_cast<double>(before - after) / static_cast<double>(before);
}

// Frames of the keyframes that the keyframer drops, in increasing order. The decision
// walks the keyframes once, comparing each with the last one kept; the last keyframe
// always stays.
std::vector<int32_t> FramesToThinOut(const CSequence& sequence) {
    std::vector<int32_t> dropped;
    int32_t refX = kNoReference;
    int32_t refY = kNoReference;
    // The loop stops one short of the count, which is what keeps the last keyframe; an empty
    // sequence or one with a single keyframe drops nothing.
    for (int32_t i = 0; i + 1 < sequence.GetCount(); ++i) {
        const CKeyframe* keyframe = sequence.KeyframeAt(i);
        // A dropped keyframe leaves the reference where it was, so the distance is measured from
        // the last keyframe kept and not from the previous one: a slow drift loses keyframes until
        // the centre has moved past the threshold from that reference.
        if (keyframe->IsCentreNear(refX, refY, kCentreThreshold)) {
            dropped.push_back(keyframe->GetNumber());
        } else {
            keyframe->GetCentre(&refX, &refY);
        }
    }
    return dropped;
}

}  // namespace

void CMovieDoc::OptimiseSequence(bool bReport) {
    CSequence* sequence = m_pCurrentSequence;
    // No current sequence returns silently, even when a report was asked for.
    if (!sequence) return;
    // Counted before the removal, so the report can compare it with the count that follows.
    const long before = sequence->GetCount();
    if (before == 0) {
        if (bReport) m_prompt.Message("No optimisation inside an empty sequence.");
        return;
    }

    // The whole thinning of the sequence becomes one undo step; RemoveKeyframes gives null when no
    // frame was picked.
    PushChange(RemoveKeyframes(sequence, FramesToThinOut(*sequence), "optimise"));

    if (bReport) {
        const long after = sequence->GetCount();
        m_prompt.Message(Format(
            "The sequence had %ld keyframes, and now it has %ld. Thus a gain of %4.2f percent.",
            before, after, GainPercent(before, after)));
    }
}

void CMovieDoc::OnOptimiseCurrent() { OptimiseSequence(true); }

void CMovieDoc::OnOptimiseAll() {
    if (m_pSequences->IsEmpty()) {
        m_prompt.Message("No optimisation since there is no sequence.");
        return;
    }
    // Every sequence is visited, and the counts are summed over all of them.
    const auto [before, after] =
        RemoveFromSequences(true, "optimise all", "optimise", FramesToThinOut);
    m_prompt.Message(Format(
        "There were overall sequences %ld keyframes, and now there are %ld. Thus a gain of %4.2f "
        "percent.",
        before, after, GainPercent(before, after)));
}

void CMovieDoc::ThinSequences(int32_t tolerance, bool bAll) {
    // Only the current-sequence case is checked here; with bAll an empty list gives 0 and 0, and
    // GainPercent turns that into "0 keyframes removed, gain 0.00 percent".
    if (!bAll && (!m_pCurrentSequence || m_pCurrentSequence->IsEmpty())) {
        m_prompt.Message("No optimisation inside an empty sequence.");
        return;
    }
    const auto [before, after] = RemoveFromSequences(
        bAll, "optimise within", "optimise within",
        [tolerance](const CSequence& sequence) { return FramesToThin(sequence, tolerance); });
    m_prompt.Message(Format("%ld keyframes removed, gain %4.2f percent.", before - after,
                            GainPercent(before, after)));
}

// The counts cover only the sequences visited: with bAll and sequences of 10, 4 and 0 keyframes,
// where 3 go from the first, it returns 14 and 11.
std::pair<long, long> CMovieDoc::RemoveFromSequences(
    bool bAll, const char* groupText, const char* editText,
    const std::function<std::vector<int32_t>(const CSequence&)>& framesToRemove) {
    long before = 0;
    long after = 0;
    auto change = std::make_unique<UndoGroup>(groupText);
    for (int32_t i = 0; i < m_pSequences->GetCount(); ++i) {
        auto* sequence = static_cast<CSequence*>(m_pSequences->GetAt(i));
        // Without bAll, every sequence except the current one is skipped.
        if (!bAll && sequence != m_pCurrentSequence) continue;
        before += sequence->GetCount();
        if (auto edit = RemoveKeyframes(sequence, framesToRemove(*sequence), editText)) {
            change->Add(std::move(edit));
        }
        after += sequence->GetCount();
    }
    // Nothing removed anywhere pushes nothing, so the undo stack gains no empty step.
    if (!change->IsEmpty()) PushChange(std::move(change));
    return {before, after};
}

void CMovieDoc::OnOptimiseWithin() {
    Prompt::NumberRequest request;
    request.strTitle = "Optimize within";
    request.strLabel = "Largest change of the hotspot allowed, in thousandths of the picture:";
    request.nValue = kProposedTolerance;
    request.nMin = 0;
    request.nMax = 1000;
    // Cancelling the question leaves the sequence as it is; the answer lies between 0 and 1000.
    if (std::optional<int> tolerance = m_prompt.AskNumber(request)) ThinSequences(*tolerance, false);
}

bool CMovieDoc::AddInterpolatedKeyframe(int32_t frame) {
    int32_t x1, y1, x2, y2;
    // Fails when frame already has a keyframe or when the current sequence has no hotspot there.
    if (HasKeyframeAt(frame) || !HotspotAt(frame, &x1, &y1, &x2, &y2)) return false;
    auto keyframe = std::make_unique<CKeyframe>(frame);
    keyframe->SetRect(x1, y1, x2, y2);
    return m_pCurrentSequence->AddKeyframe(std::move(keyframe));
}

bool CMovieDoc::ConfirmTrim(int32_t frame, const std::string& question,
                            const std::function<bool(int32_t)>& bRemoved) {
    if (m_prompt.MessageBox(question, Prompt::Buttons::YesNo) != Prompt::Answer::Yes) return false;
    CSequence* sequence = m_pCurrentSequence;
    auto edit = std::make_unique<KeyframeEdit>("trim", sequence);
    // The trim frame and every keyframe that is to go are touched before anything in the sequence
    // changes.
    edit->Touch(frame);
    for (int32_t i = 0; i < sequence->GetCount(); ++i) {
        const int32_t keyframe = sequence->KeyframeAt(i)->GetNumber();
        if (bRemoved(keyframe)) edit->Touch(keyframe);
    }
    // The hotspot keeps its place at the sequence's new end.
    AddInterpolatedKeyframe(frame);
    // The predicates compare strictly with frame, so the keyframe just added at frame survives
    // this removal.
    sequence->RemoveIf(
        [&bRemoved](const CNamedItem& keyframe) { return bRemoved(keyframe.GetNumber()); });
    edit->Close();
    PushChange(std::move(edit));
    // This happens when every keyframe went and no hotspot could be interpolated at frame.
    if (sequence->IsEmpty()) m_prompt.Message(kSequenceNowEmptyMessage);
    return true;
}

bool CMovieDoc::TrimStart(int32_t frame) {
    CSequence* sequence = m_pCurrentSequence;
    // A frame at or before the first keyframe would remove nothing, so no question is asked.
    if (!sequence || sequence->IsEmpty() || frame <= sequence->KeyframeAt(0)->GetNumber())
        return false;
    // Keyframes 10, 20 and 30 with frame 25: the two before 25 are reported, 10 and 20 go, and a
    // keyframe interpolated at 25 starts the sequence.
    const long removing = sequence->CountUpTo(frame - 1);
    return ConfirmTrim(
        frame,
        Format("You are about to make the sequence begin at frame %ld, hence removing %ld "
               "keyframes. Confirm ?",
               static_cast<long>(frame), removing),
        [frame](int32_t keyframe) { return keyframe < frame; });
}

bool CMovieDoc::TrimEnd(int32_t frame) {
    CSequence* sequence = m_pCurrentSequence;
    if (!sequence || sequence->IsEmpty() ||
        frame >= sequence->KeyframeAt(sequence->GetCount() - 1)->GetNumber())
        return false;
    // Keyframes 10, 20 and 30 with frame 25: 3 minus the 2 up to 25 reports 1, so only 30 goes.
    const long removing = sequence->GetCount() - sequence->CountUpTo(frame);
    return ConfirmTrim(
        frame,
        Format("You are about to make the sequence end at frame %ld, hence removing %ld "
               "keyframes. Confirm ?",
               static_cast<long>(frame), removing),
        [frame](int32_t keyframe) { return keyframe > frame; });
}
