#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

class Surface;

// Converts decoded pictures, whatever the decoder's format, into the 32-bit renderer
// surface. The converter is kept while pictures keep their format and size.
class PictureConverter {
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Writes the sample's picture into the surface (resized to fit); the caller holds
    // the surface's lock. False when the picture cannot be read.
    bool Convert(GstSample* sample, Surface* surface);

private:
    GstVideoConverter* m_pConverter = nullptr;
    GstVideoInfo m_in;
    GstVideoInfo m_out;
};
