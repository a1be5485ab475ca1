/*
 * m_nIndex counts the commands applied, and those at m_nIndex and beyond can be redone. The top
 * command may be left open so that later changes join it; push, undo, redo, SetClean and Clear
 * close it first. m_nClean is the index of the saved state, and m_bCleanReachable says whether
 * that state can still be reached. UndoGroup undoes its commands newest first and redoes them
 * oldest first.
 */
#include "doc/UndoStack.h"

void UndoGroup::Undo() {
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) (*it)->Undo();
}

void UndoGroup::Redo() {
    for (auto& command : m_commands) command->Redo();
}

void UndoGroup::Close() {
    for (auto& command : m_commands) command->Close();
}

void UndoStack::Push(std::unique_ptr<UndoCommand> command, bool bOpen) {
    CloseOpenCommand();
    DropUndone();
    if (!bOpen) command->Close();
    m_commands.push_back(std::move(command));
    ++m_nIndex;
    m_bTopOpen = bOpen;
    // Only one command can be over the limit after a single push. With m_nClean at 5, dropping the
    // oldest command takes m_nIndex from 101 to 100 and m_nClean to 4.
    if (m_commands.size() > m_nLimit) {
        // The state before the oldest command cannot be reached any more.
        if (m_nClean == 0) m_bCleanReachable = false;
        m_commands.erase(m_commands.begin());
        --m_nIndex;
        if (m_nClean > 0) --m_nClean;
    }
}

void UndoStack::DropUndone() {
    // The newest first: a command may hold a sequence that older ones refer to.
    while (m_commands.size() > m_nIndex) m_commands.pop_back();
    // If the saved state lay among the dropped redo states, it can no longer be reached.
    if (m_nClean > m_nIndex) m_bCleanReachable = false;
}

UndoCommand* UndoStack::OpenCommand() const {
    return m_bTopOpen ? m_commands.back().get() : nullptr;
}

void UndoStack::CloseOpenCommand() {
    if (!m_bTopOpen) return;
    m_bTopOpen = false;
    m_commands.back()->Close();
}

UndoCommand* UndoStack::NextUndo() const {
    return CanUndo() ? m_commands[m_nIndex - 1].get() : nullptr;
}

UndoCommand* UndoStack::NextRedo() const {
    return CanRedo() ? m_commands[m_nIndex].get() : nullptr;
}

std::string UndoStack::UndoText() const { return CanUndo() ? NextUndo()->Text() : std::string(); }

std::string UndoStack::RedoText() const { return CanRedo() ? NextRedo()->Text() : std::string(); }

void UndoStack::Undo() {
    if (!CanUndo()) return;
    CloseOpenCommand();
    // The index drops first so it points at the command being undone.
    --m_nIndex;
    m_commands[m_nIndex]->Undo();
}

void UndoStack::Redo() {
    if (!CanRedo()) return;
    CloseOpenCommand();
    m_commands[m_nIndex]->Redo();
    ++m_nIndex;
}

void UndoStack::SetClean() {
    // Changes after the save must not join the command the save came after.
    CloseOpenCommand();
    m_nClean = m_nIndex;
    m_bCleanReachable = true;
}

void UndoStack::Clear() {
    CloseOpenCommand();
    // Zeroing the index first makes DropUndone remove every command.
    m_nIndex = 0;
    DropUndone();
    m_nClean = 0;
    m_bCleanReachable = true;
}
