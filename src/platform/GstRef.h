#pragma once

#include <gst/gst.h>

#include <memory>

// Owning pointers for GStreamer and GLib references, so that every early return
// releases what it took.
struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMiniObjectUnref {
    void operator()(GstMiniObject* object) const { gst_mini_object_unref(object); }
    void operator()(GstMessage* message) const { gst_message_unref(message); }
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
    void operator()(GstBuffer* buffer) const { gst_buffer_unref(buffer); }
    void operator()(GstEvent* event) const { gst_event_unref(event); }
    void operator()(GstQuery* query) const { gst_query_unref(query); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

template <class T>
using GstPtr = std::unique_ptr<T, GstObjectUnref>;
template <class T>
using GstMiniPtr = std::unique_ptr<T, GstMiniObjectUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;

// Initialises GStreamer once per process; safe to call from any thread.
void EnsureGstInitialised();
