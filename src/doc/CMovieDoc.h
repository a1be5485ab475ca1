#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/DocInterfaces.h"
#include "doc/ShotInterfaces.h"
#include "doc/UndoStack.h"
#include "model/CItemList.h"
#include "model/CSequence.h"

class CAllControlsSheet;
class CShot;
class KeyframeEdit;
class Prompt;
struct SequenceFields;

// The single document of the program: the sequence list and the current sequence,
// the shot list, the hyperlink presets, the HPV file's path and the modified state.
// It is the first receiver of every command: it handles the file and sequence
// commands itself and forwards the video commands to the view.
//
// It reaches the windows only through the interfaces of DocInterfaces.h and the user
// only through Prompt; without a view or a frame the operations that need them skip
// those steps.
class CMovieDoc {
public:
    static constexpr const char* kDefaultFileName = "sequences.hpv";
    static constexpr const char* kFirstSequenceName = "sequence 001";
    static constexpr const char* kSaveQuestion =
        "Feel like saving sequences, before proceeding ?";
    static constexpr const char* kEmptyListMessage =
        "The list of sequences is empty. You wouldn't save 0-length data, would you ?";
    static constexpr const char* kSequenceNowEmptyMessage =
        "Please note the current sequence is now empty.";
    static constexpr const char* kRecordingRun = "recording";
    static constexpr const char* kTrackingRun = "tracking";

    explicit CMovieDoc(Prompt& prompt);
    virtual ~CMovieDoc();
    CMovieDoc(const CMovieDoc&) = delete;
    CMovieDoc& operator=(const CMovieDoc&) = delete;

    void AttachView(IDocView* view) { m_pView = view; }
    void AttachFrame(IDocFrame* frame) { m_pFrame = frame; }
    void AttachShotView(IShotView* shotView) { m_pShotView = shotView; }
    IDocView* GetView() const { return m_pView; }
    IDocFrame* GetFrame() const { return m_pFrame; }
    Prompt& GetPrompt() const { return m_prompt; }

    // --- Sequence store -------------------------------------------------------------
    // Appends an empty sequence, makes it current and marks the document modified.
    CSequence* CreateSequence();
    CSequence* GetCurrentSequence() const { return m_pCurrentSequence; }
    void SetCurrentSequence(CSequence* sequence) { m_pCurrentSequence = sequence; }
    CItemList& GetSequences() const { return *m_pSequences; }
    // Stores the rectangle drawn at frame into the current sequence; previous is the
    // frame stored last in this recording run, -1 for the first one. A run is undone
    // as one change, named by runName.
    void RecordKeyframe(int32_t frame, int32_t previous, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, const char* runName = kRecordingRun);
    // Removes the current sequence's keyframe at frame; false when it has none there.
    bool DeleteKeyframe(int32_t frame);
    // The current sequence's effect, as the effects menu sets it.
    void SetSequenceEffect(int32_t effect);
    bool MoveToFirstSequence();
    bool MoveToNextSequence();
    // "sequence " and the zero-padded count, bumped past names already taken.
    std::string NextSequenceName();

    // --- Hotspot of the current sequence -------------------------------------------
    bool HasKeyframeAt(int32_t frame);
    bool HotspotAt(int32_t frame, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
    bool HotspotAtStep(int32_t frame, int32_t step, int32_t* x1, int32_t* y1, int32_t* x2,
                       int32_t* y2);

    // --- Keyframer and mark trimming -----------------------------------------------
    void OptimiseSequence(bool bReport);
    void OnOptimiseCurrent();
    void OnOptimiseAll();
    // Drops the keyframes of the current sequence (of every sequence with bAll) that
    // interpolation restores within tolerance thousandths at every frame, and reports
    // how many went.
    void ThinSequences(int32_t tolerance, bool bAll);
    // "Optimize within...": asks the tolerance, then thins the current sequence.
    void OnOptimiseWithin();
    bool TrimStart(int32_t frame);
    bool TrimEnd(int32_t frame);

    // --- HPV files -------------------------------------------------------------------
    // Command 32789: asks to save, shows the open dialog, reads the chosen file.
    void OnOpenSequenceFile();
    // Reads the file at path as if it had been chosen in the open dialog (the command
    // line, the tools).
    void ReadSequenceFile(const std::string& path);
    // The same, reading the text from fd, which is open on that file and stays the
    // caller's.
    void ReadSequenceFile(const std::string& path, int fd);
    // Writes the sequence list; with bAskName a save dialog chooses the file first.
    bool WriteSequenceFile(bool bAskName);

    // --- Shot list ---------------------------------------------------------------------
    // Appends a shot found by the shot-change engine, numbered after the others, with
    // its entry in the shot list pane.
    bool AddShot(int32_t start, int32_t end);
    // Removes the shot of a pane entry; the shots after it move up one number, and the
    // first of them starts where the removed one started. False when no shot has it.
    bool RemoveShot(ShotItem item);
    void RemoveAllShots();
    // Seeks the video to the start of the shot of a pane entry.
    void GoToShot(ShotItem item);
    int32_t GetShotCount() const;
    CShot* ShotAt(int32_t index) const;

    // --- Undo and redo ---------------------------------------------------------------
    // Takes back the last change of the sequences (makes the last one taken back
    // again); a recording or tracking run under way ends first.
    void OnUndo();
    void OnRedo();
    const UndoStack& GetUndoStack() const { return m_undo; }
    // Grows with every change of the sequences: what shows them redraws when it
    // differs from the value it last drew.
    uint64_t GetRevision() const { return m_nRevision; }

    // What the commands of the undo stack do to the document. A sequence taken out of
    // the list leaves the selector, and the current sequence when it was that one.
    std::unique_ptr<CSequence> TakeSequence(CSequence* sequence);
    // Puts a sequence at a position of the list and its name into the selector.
    void PutSequence(int32_t index, std::unique_ptr<CSequence> sequence);
    // Makes the sequence current and selects it, as a choice in the selector does; a
    // sequence not in the list picks the selector's first entry.
    void ShowSequence(CSequence* sequence);
    void ApplySequenceFields(CSequence* sequence, const SequenceFields& fields);
    void AddHyperlinkPreset(const std::string& address);
    void RemoveHyperlinkPreset(const std::string& address);

    // --- Document state and commands -----------------------------------------------
    // false: the sequences as they are now are the saved ones; true: the document
    // counts as modified until the next save, whatever is undone.
    void SetModified(bool bModified);
    bool IsModified() const { return !m_undo.IsClean(); }
    std::string GetTitle() const;
    // Asks about unsaved sequences; false when the user cancelled.
    bool SaveModified();

    void AddDefaultSequence();
    void SelectSequenceFromSelector();
    void NewSequence();
    void OnDeleteSequence();
    void OnPreviousSequence();
    void OnNextSequence();
    void OnSaveSequences();
    void OnSaveSequencesAs();
    void OnCloseSequenceFile();
    void OnFrameNumberEdited();
    // "Open video file...": the dialog chooses the video, unless a path is given (the
    // command line).
    void OnReopenVideo(const std::optional<std::string>& path = std::nullopt);
    // Command 32785 "Rename sequence": the sequence properties sheet on the current
    // sequence; OK applies its pages, Cancel changes nothing.
    void OnSequenceProperties();

    // Routes a command id as the document's command table says; false when the id is
    // not the document's.
    bool OnCommand(int commandId);
    // Fills the state of a command's item; false when the id is not the document's.
    bool OnUpdateCommand(int commandId, CommandUpdate* update);

    const std::string& GetFilePath() const { return m_strFilePath; }
    const std::string& GetFileName() const { return m_strFileName; }
    bool HasFilePath() const { return m_bHasFilePath; }
    CItemList& GetShots() const { return *m_pShots; }
    CItemList& GetHyperlinkPresets() const { return *m_pHyperlinkPresets; }

protected:
    // Asks "Feel like saving..." when modified; false when the user cancelled.
    bool AskToSaveBeforeLosing();
    // Replaces every sequence with one empty "sequence 001" and forgets the file: the
    // document is a new one, unmodified, that no Save writes without asking for a name.
    void StartFreshDocument();
    // Adds a keyframe at frame with the interpolated hotspot of the current sequence,
    // when there is a hotspot there but no keyframe yet.
    bool AddInterpolatedKeyframe(int32_t frame);
    // Asks the trim's question; on Yes keeps the hotspot at frame, removes the keyframes
    // bRemoved picks and tells when the sequence is left empty.
    bool ConfirmTrim(int32_t frame, const std::string& question,
                     const std::function<bool(int32_t)>& bRemoved);
    // Removes the keyframes at these frames (in increasing order) as one edit; null
    // when there are none.
    std::unique_ptr<KeyframeEdit> RemoveKeyframes(CSequence* sequence,
                                                  const std::vector<int32_t>& frames,
                                                  const char* text);
    // Removes from every sequence, or from the current one only, the keyframes that
    // framesToRemove picks, all in one undo step named groupText; the keyframe count
    // before and after.
    std::pair<long, long> RemoveFromSequences(
        bool bAll, const char* groupText, const char* editText,
        const std::function<std::vector<int32_t>(const CSequence&)>& framesToRemove);
    // Appends an empty sequence and makes it current, leaving the modified state to
    // the caller.
    CSequence* AppendSequence();
    // Appends and names a new sequence as "New sequence" does; the command that takes
    // it back, or null when none could be made.
    std::unique_ptr<UndoCommand> AddNewSequence();
    // Adds a change that is made to the undo stack and shows it.
    void PushChange(std::unique_ptr<UndoCommand> command);
    // Every change of the sequences ends here: the revision and the title follow it.
    void SequencesChanged();
    // Position of the shot with this pane entry; CItemList::kNone without one.
    int32_t FindShot(ShotItem item) const;
    // Whether name, when not oldName, is the name of some sequence.
    bool IsNameTakenByAnother(const std::string& name, const std::string& oldName) const;
    void ApplySequenceProperties(const CAllControlsSheet& sheet, CSequence* sequence,
                                 const std::string& oldName);
    // Forwards a video command to the view, or drops it when there is no view.
    void ForwardToView(int commandId);
    ISequenceSelector* Selector() const {
        return m_pFrame ? m_pFrame->GetSequenceSelector() : nullptr;
    }
    // Undo or redo one step, then shows the sequence whose keyframes changed.
    void StepUndoStack(bool bUndo);

    Prompt& m_prompt;
    IDocView* m_pView = nullptr;
    IDocFrame* m_pFrame = nullptr;
    IShotView* m_pShotView = nullptr;

    CSequence* m_pCurrentSequence = nullptr;
    std::unique_ptr<CItemList> m_pSequences;
    std::unique_ptr<CItemList> m_pShots;
    std::unique_ptr<CItemList> m_pHyperlinkPresets;
    // Its clean state is the document's unmodified state.
    UndoStack m_undo;
    uint64_t m_nRevision = 0;
    bool m_bHasFilePath = false;
    CSequence* m_pSavedSequence = nullptr;
    std::string m_strFilePath = kDefaultFileName;
    std::string m_strFileName = kDefaultFileName;
};
