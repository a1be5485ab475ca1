#pragma once

#include <string>

// Finds one of the program's plug-in libraries: next to the program in the build tree,
// else in the installed plug-in folder, found from the program's own location so that
// any install prefix works. Empty when neither holds the file.
std::string FindPlugin(const std::string& strFileName);
