# Where the installed tree puts things, relative to the install prefix.
include(GNUInstallDirs)

# Plug-in libraries get a folder of their own. The programs look for it relative to
# their own location, so an installed tree works under any prefix and may be moved.
set(REELMARK_INSTALL_PLUGINDIR "lib/reelmark" CACHE STRING
  "Folder of the plug-in libraries, relative to the install prefix")
file(RELATIVE_PATH REELMARK_PLUGINDIR_FROM_BINDIR
  "/${CMAKE_INSTALL_BINDIR}" "/${REELMARK_INSTALL_PLUGINDIR}")

# reelmark_plugin(<target>): a plug-in library the programs load at run time. In the
# build tree it lands next to the programs; installed, in the plug-in folder.
function(reelmark_plugin target)
  install(TARGETS ${target} LIBRARY DESTINATION ${REELMARK_INSTALL_PLUGINDIR})
endfunction()
