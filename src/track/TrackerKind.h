#pragma once

// The trackers OpenCV offers here. CSRT and KCF come with the contrib modules.
enum class TrackerKind { Csrt, Kcf, Mil };

const char* TrackerName(TrackerKind kind);
