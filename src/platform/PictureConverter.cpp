/*
 * Turns each decoded sample into the 32-bit surface format with GStreamer's video converter.
 * Convert reads the sample's video info and resizes the surface when size, format or ownership
 * differ. It builds a converter whenever none exists or the input info changed. It then wraps the
 * surface's own pixels in a buffer and converts straight into them. The converter and both infos
 * persist between calls.
 */
#include "platform/PictureConverter.h"

#include "platform/Surface.h"

PictureConverter::~PictureConverter() {
    if (m_pConverter != nullptr) gst_video_converter_free(m_pConverter);
}

bool PictureConverter::Convert(GstSample* sample, Surface* surface) {
    GstVideoInfo in;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer == nullptr || !gst_video_info_from_caps(&in, gst_sample_get_caps(sample)))
        return false;
    // Taken from the sample's caps, so the surface follows every change of picture size.
    const int width = GST_VIDEO_INFO_WIDTH(&in);
    const int height = GST_VIDEO_INFO_HEIGHT(&in);
    // A borrowed picture belongs to the pipeline: the converted one gets pixels of its own.
    if (surface->Width() != width || surface->Height() != height || surface->IsBorrowed() ||
        !(surface->Format() == PixelFormatTable[2]))
        surface->Reset(width, height, PixelFormatTable[2]);

    // Rebuilt only on a change of input info. When a previous build failed, the pointer is null
    // and the next call tries again.
    if (m_pConverter == nullptr || !gst_video_info_is_equal(&in, &m_in)) {
        if (m_pConverter != nullptr) gst_video_converter_free(m_pConverter);
        // The renderer's own format, with the surface's row pitch.
        gst_video_info_set_format(&m_out, GST_VIDEO_FORMAT_BGRx, width, height);
        GST_VIDEO_INFO_FPS_N(&m_out) = GST_VIDEO_INFO_FPS_N(&in);
        GST_VIDEO_INFO_FPS_D(&m_out) = GST_VIDEO_INFO_FPS_D(&in);
        GST_VIDEO_INFO_INTERLACE_MODE(&m_out) = GST_VIDEO_INFO_INTERLACE_MODE(&in);
        // The converter writes rows at the surface's stride, so a row lands where Surface reads
        // it.
        GST_VIDEO_INFO_PLANE_STRIDE(&m_out, 0) = surface->Pitch();
        GST_VIDEO_INFO_SIZE(&m_out) = static_cast<gsize>(surface->Pitch()) * height;
        m_in = in;
        m_pConverter = gst_video_converter_new(&m_in, &m_out, nullptr);
        if (m_pConverter == nullptr) return false;
    }

    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &m_in, buffer, GST_MAP_READ)) return false;
    const gsize size = GST_VIDEO_INFO_SIZE(&m_out);
    // Wraps the surface's memory without copying and with no free function. Dropping the buffer
    // therefore leaves the pixels with the surface.
    GstBuffer* target = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_NO_SHARE, surface->Bits(), size,
                                                    0, size, nullptr, nullptr);
    GstVideoFrame destination;
    const bool bMapped = gst_video_frame_map(&destination, &m_out, target, GST_MAP_WRITE);
    if (bMapped) {
        gst_video_converter_frame(m_pConverter, &source, &destination);
        gst_video_frame_unmap(&destination);
    }
    // The destination is unmapped before its buffer is dropped. The source stays mapped until
    // here, so it is released on the failure path too.
    gst_buffer_unref(target);
    gst_video_frame_unmap(&source);
    return bMapped;
}
