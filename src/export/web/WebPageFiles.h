#pragma once

#include <string_view>
#include <vector>

// The player page's files (from web/), built into the program.
struct WebPageFile {
    std::string_view name;
    std::string_view content;
};
const std::vector<WebPageFile>& WebPageFiles();
