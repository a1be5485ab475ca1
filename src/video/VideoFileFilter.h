#pragma once

// The "Video" filter of the video file dialog: the containers the media framework
// plays here, label then patterns.
inline constexpr const char* kVideoFilterText =
    "Video (*.avi;*.mov;*.mpg;*.mpeg;*.mp4;*.m4v;*.mkv;*.webm;*.ogv;*.ts;*.m2ts;*.flv;*.wmv;"
    "*.asf;*.dv;*.3gp)";
inline constexpr const char* kVideoFilterPatterns =
    "*.avi;*.mov;*.mpg;*.mpeg;*.mp4;*.m4v;*.mkv;*.webm;*.ogv;*.ts;*.m2ts;*.flv;*.wmv;*.asf;*.dv;"
    "*.3gp";
