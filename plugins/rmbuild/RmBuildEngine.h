/* The RealMedia build engine's interface: C only, so that any program can load the
 * library with dlopen and find its two entry points with dlsym. Every object is a
 * pointer to a table of functions that take the object first; every result is 0 or a
 * positive code for success and negative for failure. */
#ifndef RMBUILDENGINE_H
#define RMBUILDENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t RMResult;

#define RM_OK ((RMResult)0)
#define RM_NO_MORE_PINS ((RMResult)0x00040012)
#define RM_E_NOINTERFACE ((RMResult)0x80004002)
#define RM_E_FAIL ((RMResult)0x80004005)
#define RM_E_OUTOFMEMORY ((RMResult)0x8007000E)
#define RM_E_INVALIDARG ((RMResult)0x80070057)
#define RM_E_UNEXPECTED ((RMResult)0x8000FFFF)

#define RM_MIME_AUDIO "audio/x-pn-realaudio"
#define RM_MIME_VIDEO "video/x-pn-realvideo"
#define RM_MIME_EVENT "application/x-pn-realevent"
#define RM_MIME_IMAGEMAP "application/x-pn-imagemap"

/* Media sample flags. */
#define RM_SAMPLE_END_OF_CLIP 2

/* Image map shape types and target audiences. */
#define RM_SHAPE_RECTANGLE 1
enum {
    RM_AUDIENCE_28K_MODEM, RM_AUDIENCE_56K_MODEM, RM_AUDIENCE_XDSL_CABLE,
    RM_AUDIENCE_SINGLE_ISDN, RM_AUDIENCE_DUAL_ISDN, RM_AUDIENCE_CORPORATE_LAN,
    RM_AUDIENCE_COUNT
};

typedef struct RMBuildEngine RMBuildEngine;
typedef struct RMPinEnumerator RMPinEnumerator;
typedef struct RMInputPin RMInputPin;
typedef struct RMPinProperties RMPinProperties;
typedef struct RMClipProperties RMClipProperties;
typedef struct RMTargetSettings RMTargetSettings;
typedef struct RMSampleAllocator RMSampleAllocator;
typedef struct RMMediaSample RMMediaSample;
typedef struct RMImageMap RMImageMap;

/* Objects the caller releases: the engine, the pin enumerator, media samples and image
 * maps. Pins, properties, settings and the allocator belong to the engine. */

typedef struct RMBuildEngineVtbl {
    void (*Release)(RMBuildEngine* self);
    RMResult (*GetPinEnumerator)(RMBuildEngine* self, RMPinEnumerator** out);
    RMResult (*SetPinEnabled)(RMBuildEngine* self, const char* mimeType, int32_t enabled);
    /* Encode as fast as data comes (0) or in real time (1); only 0 is offered. */
    RMResult (*SetRealTimeEncoding)(RMBuildEngine* self, int32_t realTime);
    /* One stream for the fastest audience chosen (1), or the slowest (0). */
    RMResult (*SetMultiRateEncoding)(RMBuildEngine* self, int32_t multiRate);
    RMResult (*GetClipProperties)(RMBuildEngine* self, RMClipProperties** out);
    RMResult (*GetTargetSettings)(RMBuildEngine* self, RMTargetSettings** out);
    RMResult (*GetSampleAllocator)(RMBuildEngine* self, RMSampleAllocator** out);
    /* Opens the output file; the pins accept samples from here on. */
    RMResult (*PrepareToEncode)(RMBuildEngine* self);
    /* Flushes the encoders and closes the file. */
    RMResult (*DoneEncoding)(RMBuildEngine* self);
    /* Why the last failure happened, in words; never null. */
    const char* (*LastError)(RMBuildEngine* self);
} RMBuildEngineVtbl;
struct RMBuildEngine { const RMBuildEngineVtbl* vtbl; };

typedef struct RMPinEnumeratorVtbl {
    void (*Release)(RMPinEnumerator* self);
    /* RM_NO_MORE_PINS after the last pin. */
    RMResult (*FirstPin)(RMPinEnumerator* self, RMInputPin** out);
    RMResult (*NextPin)(RMPinEnumerator* self, RMInputPin** out);
} RMPinEnumeratorVtbl;
struct RMPinEnumerator { const RMPinEnumeratorVtbl* vtbl; };

typedef struct RMInputPinVtbl {
    /* The pin's MIME type, NUL-terminated, cut to the buffer. */
    RMResult (*GetMimeType)(RMInputPin* self, char* buffer, uint32_t size);
    RMResult (*GetPinProperties)(RMInputPin* self, RMPinProperties** out);
    /* Audio pin only: the number of bytes it prefers per sample. */
    RMResult (*GetPreferredBlockSize)(RMInputPin* self, uint32_t* bytes);
    /* Encodes the sample at once (a media sample of its stream, or for the image-map
     * pin the image map's sample). */
    RMResult (*Encode)(RMInputPin* self, RMMediaSample* sample);
} RMInputPinVtbl;
struct RMInputPin { const RMInputPinVtbl* vtbl; };

typedef struct RMPinPropertiesVtbl {
    /* Audio: PCM input, 16 bits per sample. */
    RMResult (*SetChannels)(RMPinProperties* self, uint32_t channels);
    RMResult (*SetSampleRate)(RMPinProperties* self, uint32_t rate);
    RMResult (*SetSampleSize)(RMPinProperties* self, uint32_t bits);
    /* Video: bottom-up 24-bit RGB pictures of this size; sizes the codec cannot take
     * are padded at the right and bottom, so pixel positions stay. */
    RMResult (*SetSize)(RMPinProperties* self, uint32_t width, uint32_t height);
    /* Two-pass encoding and variable frame rate; only 0 is offered. */
    RMResult (*SetVideoSwitches)(RMPinProperties* self, int32_t twoPass, int32_t variableRate);
    /* Frames per second as the exact fraction num/den. */
    RMResult (*SetFrameRate)(RMPinProperties* self, uint32_t num, uint32_t den);
} RMPinPropertiesVtbl;
struct RMPinProperties { const RMPinPropertiesVtbl* vtbl; };

typedef struct RMClipPropertiesVtbl {
    /* UTF-8 path; the image map is written beside it as <path>.imap. */
    RMResult (*SetOutputFile)(RMClipProperties* self, const char* path);
    RMResult (*SetTitle)(RMClipProperties* self, const char* text);
} RMClipPropertiesVtbl;
struct RMClipProperties { const RMClipPropertiesVtbl* vtbl; };

typedef struct RMTargetSettingsVtbl {
    /* 0 normal, 1 smooth, 2 sharp, 3 slide show. */
    RMResult (*SetVideoQuality)(RMTargetSettings* self, int32_t quality);
    /* 0 voice, 1 voice and background, 2 music, 3 stereo music. */
    RMResult (*SetAudioContent)(RMTargetSettings* self, int32_t content);
    RMResult (*RemoveAllTargetAudiences)(RMTargetSettings* self);
    RMResult (*AddTargetAudience)(RMTargetSettings* self, int32_t audience);
} RMTargetSettingsVtbl;
struct RMTargetSettings { const RMTargetSettingsVtbl* vtbl; };

typedef struct RMSampleAllocatorVtbl {
    RMResult (*CreateMediaSample)(RMSampleAllocator* self, RMMediaSample** out);
    RMResult (*CreateImageMap)(RMSampleAllocator* self, RMImageMap** out);
} RMSampleAllocatorVtbl;
struct RMSampleAllocator { const RMSampleAllocatorVtbl* vtbl; };

typedef struct RMMediaSampleVtbl {
    void (*Release)(RMMediaSample* self);
    /* The data is read by the next Encode; time in milliseconds. */
    RMResult (*SetBuffer)(RMMediaSample* self, const void* data, uint32_t size, uint32_t timeMs,
                          uint32_t flags);
} RMMediaSampleVtbl;
struct RMMediaSample { const RMMediaSampleVtbl* vtbl; };

typedef uint32_t RMShape; /* 0: none */

typedef struct RMImageMapVtbl {
    void (*Release)(RMImageMap* self);
    RMResult (*SetTimeSpan)(RMImageMap* self, uint32_t startMs, uint32_t endMs);
    RMResult (*SetMapRect)(RMImageMap* self, uint32_t left, uint32_t top, uint32_t right,
                           uint32_t bottom);
    RMShape (*NewShape)(RMImageMap* self);
    RMResult (*ResetShape)(RMImageMap* self, RMShape shape);
    RMResult (*SetShapeType)(RMImageMap* self, RMShape shape, int32_t type);
    RMResult (*SetShapeCoordinates)(RMImageMap* self, RMShape shape, uint32_t count,
                                    const uint16_t* values);
    RMResult (*SetShapeTimeSpan)(RMImageMap* self, RMShape shape, uint32_t startMs, uint32_t endMs);
    RMResult (*SetShapeText)(RMImageMap* self, RMShape shape, const char* text);
    RMResult (*SetSeekAction)(RMImageMap* self, RMShape shape, uint32_t timeMs);
    RMResult (*SetPlayFileAction)(RMImageMap* self, RMShape shape, const char* file);
    RMResult (*SetUrlAction)(RMImageMap* self, RMShape shape, const char* url);
    /* Adds a copy of the shape as it stands; the handle may be reset and used again. */
    RMResult (*AddShape)(RMImageMap* self, RMShape shape);
    /* The map as a media sample for the image-map pin; owned by the map. */
    RMResult (*GetMediaSample)(RMImageMap* self, RMMediaSample** out);
} RMImageMapVtbl;
struct RMImageMap { const RMImageMapVtbl* vtbl; };

/* The two entry points. SetDLLAccessPath takes NUL-terminated "name=value" texts one
 * after the other, ending with an empty text. */
typedef RMResult (*RMSetDLLAccessPathFn)(const char* list);
typedef RMResult (*RMACreateRMBuildEngineFn)(RMBuildEngine** engine);

#ifdef __cplusplus
}
#endif

#endif
