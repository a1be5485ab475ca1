#pragma once

#include "doc/DocInterfaces.h"

// What the main frame hands on: every command it does not answer itself, the state
// of those commands' items, and the question whether the window may close.
class IFrameOwner {
public:
    virtual ~IFrameOwner() = default;

    virtual void OnCommand(int commandId) = 0;
    // False when nothing answers the id: its items are then greyed.
    virtual bool OnUpdateCommand(int commandId, CommandUpdate* update) = 0;
    // Asks about unsaved sequences; false keeps the window open.
    virtual bool CanCloseFrame() = 0;
};
