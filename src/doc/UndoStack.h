#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One change of the sequences that can be taken back and made again. A command keeps
// only what its change touched: the state before and after at those places.
class UndoCommand {
public:
    explicit UndoCommand(std::string text) : m_strText(std::move(text)) {}
    virtual ~UndoCommand() = default;
    UndoCommand(const UndoCommand&) = delete;
    UndoCommand& operator=(const UndoCommand&) = delete;

    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // No further change joins the command from now on.
    virtual void Close() {}

    // What the Edit menu names, as in "Undo recording".
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
};

// Several commands taken back and made again as one.
class UndoGroup : public UndoCommand {
public:
    using UndoCommand::UndoCommand;

    void Add(std::unique_ptr<UndoCommand> command) { m_commands.push_back(std::move(command)); }
    bool IsEmpty() const { return m_commands.empty(); }

    void Undo() override;
    void Redo() override;
    void Close() override;

private:
    std::vector<std::unique_ptr<UndoCommand>> m_commands;
};

// The commands done so far, those undone above them, and the point where the
// document was last saved (clean). Commands arrive already done. The oldest go once
// there are more than the limit.
//
// The last command pushed may stay open so that a run of changes (a recording run)
// joins it; anything else done to the stack closes it first.
class UndoStack {
public:
    static constexpr std::size_t kDefaultLimit = 200;

    explicit UndoStack(std::size_t limit = kDefaultLimit) : m_nLimit(limit) {}

    // Adds a command whose change is made; the commands undone before it go.
    void Push(std::unique_ptr<UndoCommand> command, bool bOpen = false);
    // The last command pushed while it still takes changes; null otherwise.
    UndoCommand* OpenCommand() const;
    void CloseOpenCommand();

    bool CanUndo() const { return m_nIndex > 0; }
    bool CanRedo() const { return m_nIndex < m_commands.size(); }
    // The text of the command that Undo (Redo) would take back (make again).
    std::string UndoText() const;
    std::string RedoText() const;
    // The command that Undo (Redo) would reach; null when there is none.
    UndoCommand* NextUndo() const;
    UndoCommand* NextRedo() const;
    void Undo();
    void Redo();

    // The state reached now is the saved one.
    void SetClean();
    // No state is the saved one any more: the document stays modified until saved.
    void ResetClean() { m_bCleanReachable = false; }
    bool IsClean() const { return m_bCleanReachable && m_nClean == m_nIndex; }
    // Forgets every command; the state reached now is the clean one.
    void Clear();

    std::size_t Count() const { return m_commands.size(); }
    std::size_t Index() const { return m_nIndex; }

private:
    void DropUndone();

    std::size_t m_nLimit;
    std::vector<std::unique_ptr<UndoCommand>> m_commands;
    std::size_t m_nIndex = 0;  // commands below it are done, the others undone
    std::size_t m_nClean = 0;
    bool m_bCleanReachable = true;
    bool m_bTopOpen = false;
};
