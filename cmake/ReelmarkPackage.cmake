# A Debian package of the installed tree (./build.sh package, or cpack -G DEB in a
# build folder).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reelmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Reelmark developers")
set(CPACK_PACKAGE_CONTACT "Reelmark developers <reelmark@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "authoring tool for clickable video (hypervideo)")
set(CPACK_PACKAGE_DESCRIPTION
  "Reelmark plays a video and records sequences: named tracks of rectangles
(hotspots) that follow something on screen from frame to frame, each with a
link and a visual effect. Sequences are kept in HPV project files; hpvtool
reads and rewrites them on the command line.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link, worked out by dpkg-shlibdeps...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and what they load at run time: Qt's platform plug-ins (no window without them)
# and the GStreamer plug-ins that open, decode and play the usual video files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly")

include(CPack)
