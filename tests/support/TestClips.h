#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

class Surface;

// Small video clips made for tests, whose pictures carry their own frame number: the
// picture is split into four bands of eight cells; the first band holds bits 0-7 of
// the number (white for 1), the second their complement, the third and fourth the same
// for bits 8-15. Large black and white cells survive MJPEG, H.264 and MPEG-2.
namespace testclips {

// Mpeg: MPEG-2 video and MPEG audio in a transport stream; MpegProgram: the same in a
// program stream (as on DVDs), where many pictures carry no time. Neither starts at 0.
enum class Container { Avi, Mov, Mpeg, Mkv, MpegProgram };

struct ClipRecipe {
    Container container = Container::Avi;
    int nWidth = 128;
    int nHeight = 96;
    int nFpsN = 30;
    int nFpsD = 1;
    int nFrames = 30;
    bool bAudio = false;
    // A moving colour pattern fills the lower half, giving the encoder real work.
    bool bBusy = false;
    // Matroska only: no frame rate in the file, only the timestamps.
    bool bNoFrameRate = false;
    // MOV (H.264) and MPEG only: frames from one keyframe to the next.
    int nKeyframeInterval = 15;
    // The shape of a pixel (anamorphic video: wider than high).
    int nPixelAspectNum = 1;
    int nPixelAspectDen = 1;
};

// Writes the clip to path; false with a reason in *error when that fails.
bool MakeClip(const std::string& path, const ClipRecipe& recipe, std::string* error);
// A WAV file of a second of tone, no picture.
bool MakeAudioOnlyFile(const std::string& path, std::string* error);
// A single picture written by the image encoder (pngenc, jpegenc), whatever the name.
bool MakeStillPicture(const std::string& path, const std::string& encoder, std::string* error);
// An MJPEG AVI clip at 320x240, 30 frames per second, of one shot per videotestsrc
// pattern, each nFramesEach frames long, with hard cuts between them.
bool MakeShotsClip(const std::string& path, const std::vector<std::string>& patterns,
                   int nFramesEach, std::string* error);
// The usual file extension of the container.
const char* ExtensionOf(Container container);

// An AVI, a MOV and two MPEG clips of the same frames with a sound track, in a folder of
// their own that other test files may share.
class ContainerClips {
public:
    // False with a reason in *error when a clip cannot be made.
    bool Make(int nFrames, std::string* error);
    std::string Clip(Container container) const;
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    TempDir m_dir;
};

// Draws frame number `index` into a 32-bit BGRx picture.
void DrawFrameIndex(uint8_t* pixels, int width, int height, int stride, int index, bool bBusy);
// The frame number carried by the picture in the surface, -1 when it carries none.
int FrameIndexOf(const Surface& surface, bool bBusy = false);

}  // namespace testclips
