/*
 * Looks for a plug-in file beside the running program, then under REELMARK_PLUGINDIR_FROM_BINDIR
 * relative to it, and gives the first that exists as a normalised path.
 */
#include "platform/PluginLocation.h"

#include <filesystem>
#include <system_error>

std::string FindPlugin(const std::string& strFileName) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / strFileName, folder / REELMARK_PLUGINDIR_FROM_BINDIR / strFileName}) {
        // An error from exists counts as absent.
        if (std::filesystem::exists(candidate, error)) return candidate.lexically_normal().string();
    }
    return {};
}
