#pragma once

#include <functional>
#include <memory>

#include "platform/DisplayAdapter.h"

// The adapter over XRandR on the X server the application is connected to; null when
// the application does not run on X or the server lacks XRandR 1.3.
std::unique_ptr<DisplayAdapter> CreateXRandrDisplayAdapter(std::function<QScreen*()> screenOf);
