// The build engine's object model over RmWriter and the image map's text form. Each
// object is a C++ struct that starts with its C face (the pointer to its function
// table); the functions cast back.
#include "RmBuildEngine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "RmWriter.h"

extern "C" {
#include <libavutil/log.h>
}
#include "imagemap/ImageMap.h"

// Entry points get C linkage and default symbol visibility, so the host can find them by name in
// the loaded library.
#define RM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The enumerator order is also the order of the pins array and of kMimeTypes.
// RMACreateRMBuildEngine gives pins[i] the kind PinKind(i), and a kind is used directly as an
// index into both arrays.
enum class PinKind { Audio, Video, Event, ImageMap };
// MIME type of each pin kind, indexed by PinKind. PinGetMimeType copies from this table, and
// EngineSetPinEnabled matches a requested type against it by exact string.
constexpr std::array<const char*, 4> kMimeTypes = {RM_MIME_AUDIO, RM_MIME_VIDEO, RM_MIME_EVENT,
                                                   RM_MIME_IMAGEMAP};
// Bits per second of each audience: the whole stream, sound included.
constexpr std::array<int64_t, RM_AUDIENCE_COUNT> kAudienceRates = {20000,  34000, 225000,
                                                                   45000,  80000, 350000};
// The sound's share is taken out of the audience rate when audio is enabled, and the rest goes to
// video. For example, the 34000 audience with audio leaves 26000 for video.
constexpr int64_t kAudioBitRate = 8000;
// Floor for the video rate after the audio share is taken out. The 20000 audience with audio lands
// exactly on it.
constexpr int64_t kMinVideoBitRate = 12000;
// 100 ms of 16-bit mono sound at 11025 Hz, rounded to whole samples.
constexpr uint32_t kAudioBlockBytes = 2206;

// Declared ahead because pins, properties and enumerators keep raw pointers back to their engine.
struct Engine;

// A sample only points at the caller's buffer, because SetBuffer stores the pointer. The buffer
// must therefore stay valid until the sample is passed to Encode.
struct MediaSample : RMMediaSample {
    const uint8_t* pData = nullptr;
    uint32_t nSize = 0;
    uint32_t nTimeMs = 0;
    uint32_t nFlags = 0;
    // Non-null only on the sample embedded in an ImageMapObject. PinEncode uses it to tell an
    // image map's sample from an ordinary one.
    struct ImageMapObject* pMap = nullptr;  // set when the sample is an image map's
};

// Shapes are drafted in handles and copied into map.shapes by AddShape. The embedded sample lives
// and dies with the map, which is why its Release does nothing.
struct ImageMapObject : RMImageMap {
    ImageMap map;
    // Handles only grow, so a handle stays valid until the map is released. Handle 0 is never
    // valid.
    std::vector<ImageMapShape> handles;  // shapes being built, handle = index + 1
    MediaSample sample;
};

// Carries its pin's kind so each setter can refuse the other kind with RM_E_NOINTERFACE. The
// values themselves are written into the Engine.
struct PinProperties : RMPinProperties {
    Engine* pEngine = nullptr;
    PinKind kind = PinKind::Audio;
};

// bEnabled starts true and is read both by EnginePrepare, to choose the streams, and by PinEncode.
struct InputPin : RMInputPin {
    Engine* pEngine = nullptr;
    PinKind kind = PinKind::Audio;
    bool bEnabled = true;
    PinProperties properties;
};

// A cursor into its engine's pins, allocated per request and freed by its own Release. It holds a
// raw engine pointer, so it must not be used after the engine is released.
struct PinEnumerator : RMPinEnumerator {
    Engine* pEngine = nullptr;
    std::size_t nNext = 0;
};

// strOutput must be set before EnginePrepare. It is also the base of the ".imap" file name.
struct ClipProperties : RMClipProperties {
    std::string strOutput;
    std::string strTitle;
};

// nVideoQuality is kept in 0..3 because it indexes the four-entry tables in EnginePrepare. No
// audience is chosen at first.
struct TargetSettings : RMTargetSettings {
    int32_t nVideoQuality = 0;
    int32_t nAudioContent = 0;
    std::array<bool, RM_AUDIENCE_COUNT> audiences{};
};

// Holds no state; the allocator functions ignore self.
struct SampleAllocator : RMSampleAllocator {};

// Embeds every sub-object it hands out (pins, properties, clip, target, allocator), so their
// pointers stay valid for the engine's life. Samples, image maps and enumerators are heap objects
// with their own Release.
struct Engine : RMBuildEngine {
    std::array<InputPin, 4> pins;
    ClipProperties clip;
    TargetSettings target;
    SampleAllocator allocator;
    // Makes TargetBitRate pick the fastest chosen audience instead of the slowest.
    bool bMultiRate = false;
    // What the pins were told.
    uint32_t nChannels = 1, nSampleRate = 11025, nSampleBits = 16;
    // Width and height are 0 until SetSize. A video sample must then be exactly width × height × 3
    // bytes.
    uint32_t nWidth = 0, nHeight = 0, nFpsNum = 0, nFpsDen = 1;
    // Non-null only between a successful EnginePrepare and EngineDone. It guards both a second
    // Prepare and any Encode before Prepare.
    std::unique_ptr<RmWriter> pWriter;
    // Nothing clears this on success, so LastError may describe an earlier failed call.
    std::string strError;

    // Valid because pins[i].kind == PinKind(i).
    InputPin& Pin(PinKind kind) { return pins[std::size_t(kind)]; }
    // Records the message and passes the result through, so a failure is reported and returned in
    // one expression.
    RMResult Fail(const std::string& why, RMResult result = RM_E_FAIL) {
        strError = why;
        return result;
    }
};

// Casts a C face back to the struct that starts with it. This holds because each vtable is
// installed only on its own struct type.
template <typename T, typename Face>
T* Self(Face* face) { return static_cast<T*>(face); }

// Turns a null text into an empty string, so a setter given null clears the field.
std::string Text(const char* text) { return text ? text : ""; }

// --- media samples ----------------------------------------------------------

RMResult SampleSetBuffer(RMMediaSample* self, const void* data, uint32_t size, uint32_t timeMs,
                         uint32_t flags) {
    MediaSample* sample = Self<MediaSample>(self);
    // Null data is accepted only with size 0, which gives an empty sample.
    if (!data && size) return RM_E_INVALIDARG;
    sample->pData = static_cast<const uint8_t*>(data);
    sample->nSize = size;
    sample->nTimeMs = timeMs;
    sample->nFlags = flags;
    return RM_OK;
}
// Heap samples are deleted here. Image-map samples use MapSampleRelease, which does nothing,
// because MapRelease frees them with their map.
void SampleRelease(RMMediaSample* self) { delete Self<MediaSample>(self); }
void MapSampleRelease(RMMediaSample*) {}  // lives in its image map
constexpr RMMediaSampleVtbl kSampleVtbl = {SampleRelease, SampleSetBuffer};
constexpr RMMediaSampleVtbl kMapSampleVtbl = {MapSampleRelease, SampleSetBuffer};

// --- the image map ---------------------------------------------------------

ImageMapShape* ShapeOf(RMImageMap* self, RMShape handle) {
    ImageMapObject* map = Self<ImageMapObject>(self);
    // Handles are 1-based. For example, after two NewShape calls the handles are 1 and 2, and 0 or
    // 3 yields null, so the caller gets RM_E_INVALIDARG.
    return handle >= 1 && handle <= map->handles.size() ? &map->handles[handle - 1] : nullptr;
}

// Expects self and handle in scope. It returns RM_E_INVALIDARG for a bad handle, else runs the
// statement and returns RM_OK; the statement may return early itself.
#define WITH_SHAPE(statement)                                   \
    ImageMapShape* shape = ShapeOf(self, handle);               \
    if (!shape) return RM_E_INVALIDARG;                         \
    statement;                                                  \
    return RM_OK

void MapRelease(RMImageMap* self) { delete Self<ImageMapObject>(self); }
RMResult MapSetTimeSpan(RMImageMap* self, uint32_t start, uint32_t end) {
    Self<ImageMapObject>(self)->map.startMs = int32_t(start);
    Self<ImageMapObject>(self)->map.endMs = int32_t(end);
    return RM_OK;
}
RMResult MapSetRect(RMImageMap* self, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom) {
    // Only width and height are kept, so left and top do not place the map. Equal edges give a
    // zero size; inverted edges are refused.
    if (right < left || bottom < top) return RM_E_INVALIDARG;
    Self<ImageMapObject>(self)->map.width = int32_t(right - left);
    Self<ImageMapObject>(self)->map.height = int32_t(bottom - top);
    return RM_OK;
}
// The new handle is the new size, so the first shape gets 1.
RMShape MapNewShape(RMImageMap* self) {
    ImageMapObject* map = Self<ImageMapObject>(self);
    map->handles.emplace_back();
    return RMShape(map->handles.size());
}
// Resets the draft to a default shape; the handle stays valid.
RMResult MapResetShape(RMImageMap* self, RMShape handle) { WITH_SHAPE(*shape = {}); }
RMResult MapSetShapeType(RMImageMap* self, RMShape handle, int32_t type) {
    // Only rectangles are accepted, and nothing is stored, because a shape holds just the two
    // corners.
    WITH_SHAPE(if (type != RM_SHAPE_RECTANGLE) return RM_E_INVALIDARG);
}
RMResult MapSetCoordinates(RMImageMap* self, RMShape handle, uint32_t count,
                           const uint16_t* values) {
    // Exactly four values, in the order x1, y1, x2, y2.
    if (count != 4 || !values) return RM_E_INVALIDARG;
    WITH_SHAPE(shape->x1 = values[0]; shape->y1 = values[1]; shape->x2 = values[2];
               shape->y2 = values[3]);
}
RMResult MapSetShapeTimeSpan(RMImageMap* self, RMShape handle, uint32_t start, uint32_t end) {
    WITH_SHAPE(shape->startMs = int32_t(start); shape->endMs = int32_t(end));
}
RMResult MapSetShapeText(RMImageMap* self, RMShape handle, const char* text) {
    WITH_SHAPE(shape->text = Text(text));
}
// Setting an action replaces any earlier one. A seek clears the target, while the file and URL
// actions leave seekMs as it was.
RMResult MapSetSeek(RMImageMap* self, RMShape handle, uint32_t timeMs) {
    WITH_SHAPE(shape->action = ImageMapAction::Seek; shape->seekMs = int32_t(timeMs);
               shape->target.clear());
}
RMResult MapSetPlayFile(RMImageMap* self, RMShape handle, const char* file) {
    WITH_SHAPE(shape->action = ImageMapAction::PlayFile; shape->target = Text(file));
}
RMResult MapSetUrl(RMImageMap* self, RMShape handle, const char* url) {
    WITH_SHAPE(shape->action = ImageMapAction::Url; shape->target = Text(url));
}
// Copies the draft, so later edits through the handle do not change the added shape. Adding it
// twice adds two copies.
RMResult MapAddShape(RMImageMap* self, RMShape handle) {
    WITH_SHAPE(Self<ImageMapObject>(self)->map.shapes.push_back(*shape));
}
// Hands out the embedded sample rather than a new object. Releasing it does nothing.
RMResult MapGetSample(RMImageMap* self, RMMediaSample** out) {
    if (!out) return RM_E_INVALIDARG;
    *out = &Self<ImageMapObject>(self)->sample;
    return RM_OK;
}
#undef WITH_SHAPE
// Entries must follow the field order of RMImageMapVtbl.
constexpr RMImageMapVtbl kImageMapVtbl = {
    MapRelease,    MapSetTimeSpan,  MapSetRect,          MapNewShape,     MapResetShape,
    MapSetShapeType, MapSetCoordinates, MapSetShapeTimeSpan, MapSetShapeText, MapSetSeek,
    MapSetPlayFile, MapSetUrl,      MapAddShape,         MapGetSample};

// --- the sample allocator -------------------------------------------------------

RMResult CreateMediaSample(RMSampleAllocator*, RMMediaSample** out) {
    if (!out) return RM_E_INVALIDARG;
    // With nothrow new, a failed allocation returns RM_E_OUTOFMEMORY instead of throwing across
    // the C interface.
    MediaSample* sample = new (std::nothrow) MediaSample;
    if (!sample) return RM_E_OUTOFMEMORY;
    sample->vtbl = &kSampleVtbl;
    *out = sample;
    return RM_OK;
}
RMResult CreateImageMap(RMSampleAllocator*, RMImageMap** out) {
    if (!out) return RM_E_INVALIDARG;
    ImageMapObject* map = new (std::nothrow) ImageMapObject;
    if (!map) return RM_E_OUTOFMEMORY;
    map->vtbl = &kImageMapVtbl;
    // The embedded sample needs its own vtable and the back-pointer that PinEncode checks.
    map->sample.vtbl = &kMapSampleVtbl;
    map->sample.pMap = map;
    *out = map;
    return RM_OK;
}
constexpr RMSampleAllocatorVtbl kAllocatorVtbl = {CreateMediaSample, CreateImageMap};

// --- clip, target settings, pin properties -------------------------------------

RMResult ClipSetOutputFile(RMClipProperties* self, const char* path) {
    // An empty path is refused here as well as in EnginePrepare.
    if (!path || !*path) return RM_E_INVALIDARG;
    Self<ClipProperties>(self)->strOutput = path;
    return RM_OK;
}
RMResult ClipSetTitle(RMClipProperties* self, const char* text) {
    Self<ClipProperties>(self)->strTitle = Text(text);
    return RM_OK;
}
constexpr RMClipPropertiesVtbl kClipVtbl = {ClipSetOutputFile, ClipSetTitle};

RMResult TargetSetVideoQuality(RMTargetSettings* self, int32_t quality) {
    if (quality < 0 || quality > 3) return RM_E_INVALIDARG;
    Self<TargetSettings>(self)->nVideoQuality = quality;
    return RM_OK;
}
// RealAudio 1.0 has one rate and one channel: every content type is encoded alike.
RMResult TargetSetAudioContent(RMTargetSettings* self, int32_t content) {
    if (content < 0 || content > 3) return RM_E_INVALIDARG;
    Self<TargetSettings>(self)->nAudioContent = content;
    return RM_OK;
}
RMResult TargetRemoveAudiences(RMTargetSettings* self) {
    // With no audience chosen, TargetBitRate falls back to the 28k modem rate.
    Self<TargetSettings>(self)->audiences.fill(false);
    return RM_OK;
}
RMResult TargetAddAudience(RMTargetSettings* self, int32_t audience) {
    if (audience < 0 || audience >= RM_AUDIENCE_COUNT) return RM_E_INVALIDARG;
    Self<TargetSettings>(self)->audiences[std::size_t(audience)] = true;
    return RM_OK;
}
constexpr RMTargetSettingsVtbl kTargetVtbl = {TargetSetVideoQuality, TargetSetAudioContent,
                                              TargetRemoveAudiences, TargetAddAudience};

// Expects self in scope. It refuses the wrong pin kind with RM_E_NOINTERFACE, binds engine, runs
// the statement and returns RM_OK.
#define PROPERTY(kindWanted, statement)                                  \
    PinProperties* properties = Self<PinProperties>(self);               \
    if (properties->kind != PinKind::kindWanted) return RM_E_NOINTERFACE; \
    Engine& engine = *properties->pEngine;                               \
    statement;                                                           \
    return RM_OK

RMResult PropSetChannels(RMPinProperties* self, uint32_t channels) {
    // Only mono is accepted, which matches kAudioBlockBytes.
    PROPERTY(Audio, if (channels != 1) return RM_E_INVALIDARG; engine.nChannels = channels);
}
RMResult PropSetSampleRate(RMPinProperties* self, uint32_t rate) {
    PROPERTY(Audio, if (rate < 1000 || rate > 192000) return RM_E_INVALIDARG;
             engine.nSampleRate = rate);
}
RMResult PropSetSampleSize(RMPinProperties* self, uint32_t bits) {
    PROPERTY(Audio, if (bits != 16) return RM_E_INVALIDARG; engine.nSampleBits = bits);
}
RMResult PropSetSize(RMPinProperties* self, uint32_t width, uint32_t height) {
    // Both sides must be 1..4092, which keeps width × height × 3 well inside uint32_t in
    // PinEncode.
    PROPERTY(Video, if (width < 1 || height < 1 || width > 4092 || height > 4092)
                        return RM_E_INVALIDARG;
             engine.nWidth = width; engine.nHeight = height);
}
RMResult PropSetVideoSwitches(RMPinProperties* self, int32_t twoPass, int32_t variableRate) {
    // Accepted only when both switches are off; engine is unused.
    PROPERTY(Video, (void)engine; if (twoPass || variableRate) return RM_E_INVALIDARG);
}
RMResult PropSetFrameRate(RMPinProperties* self, uint32_t num, uint32_t den) {
    // The bound keeps both values representable as int when EnginePrepare converts them.
    PROPERTY(Video, if (num < 1 || den < 1 || num > 0x7fffffff || den > 0x7fffffff)
                        return RM_E_INVALIDARG;
             engine.nFpsNum = num; engine.nFpsDen = den);
}
#undef PROPERTY
constexpr RMPinPropertiesVtbl kPropertiesVtbl = {PropSetChannels, PropSetSampleRate,
                                                 PropSetSampleSize, PropSetSize,
                                                 PropSetVideoSwitches, PropSetFrameRate};

// --- pins ----------------------------------------------------------------------

RMResult PinGetMimeType(RMInputPin* self, char* buffer, uint32_t size) {
    // Copies at most size − 1 characters and always terminates. For example, a buffer of 6
    // receives the first five characters.
    if (!buffer || size == 0) return RM_E_INVALIDARG;
    const char* type = kMimeTypes[std::size_t(Self<InputPin>(self)->kind)];
    const std::size_t length = std::min<std::size_t>(std::strlen(type), size - 1);
    std::memcpy(buffer, type, length);
    buffer[length] = '\0';
    return RM_OK;
}
RMResult PinGetProperties(RMInputPin* self, RMPinProperties** out) {
    if (!out) return RM_E_INVALIDARG;
    InputPin* pin = Self<InputPin>(self);
    // Image map and event pins have no properties.
    if (pin->kind != PinKind::Audio && pin->kind != PinKind::Video) return RM_E_NOINTERFACE;
    *out = &pin->properties;
    return RM_OK;
}
RMResult PinGetBlockSize(RMInputPin* self, uint32_t* bytes) {
    if (!bytes) return RM_E_INVALIDARG;
    if (Self<InputPin>(self)->kind != PinKind::Audio) return RM_E_NOINTERFACE;
    *bytes = kAudioBlockBytes;
    return RM_OK;
}

RMResult WriteImageMap(Engine& engine, const ImageMap& map) {
    // Each call truncates the file, so only the last image map encoded remains.
    const std::string path = engine.clip.strOutput + ".imap";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ImageMapText(map);
    out.close();
    // Checked after close because the stream's failure state is sticky and covers opening, writing
    // and closing.
    if (!out) return engine.Fail("cannot write " + path);
    return RM_OK;
}

RMResult PinEncode(RMInputPin* self, RMMediaSample* face) {
    InputPin* pin = Self<InputPin>(self);
    Engine& engine = *pin->pEngine;
    if (!face) return RM_E_INVALIDARG;
    // The pin's enabled state is checked before the writer; an image map also needs a prepared
    // writer even though it does not use it.
    if (!pin->bEnabled) return engine.Fail("the pin is disabled", RM_E_UNEXPECTED);
    if (!engine.pWriter) return engine.Fail("encoding has not been prepared", RM_E_UNEXPECTED);
    const MediaSample& sample = *Self<MediaSample>(face);
    switch (pin->kind) {
        case PinKind::Video: {
            // Packed three bytes per pixel at the size given to SetSize. For example, 320 × 240
            // needs 230400 bytes.
            if (sample.nSize != engine.nWidth * engine.nHeight * 3 || !sample.pData)
                return engine.Fail("a picture of the wrong size", RM_E_INVALIDARG);
            return engine.pWriter->WriteVideo(sample.pData, sample.nTimeMs)
                       ? RM_OK : engine.Fail(engine.pWriter->Error());
        }
        case PinKind::Audio: {
            // 16-bit sound needs an even byte count; 2206 bytes give 1103 samples.
            if (sample.nSize % 2 != 0) return engine.Fail("half a sample", RM_E_INVALIDARG);
            return engine.pWriter->WriteAudio(reinterpret_cast<const int16_t*>(sample.pData),
                                              sample.nSize / 2)
                       ? RM_OK : engine.Fail(engine.pWriter->Error());
        }
        case PinKind::ImageMap:
            // Only the sample obtained from MapGetSample has pMap set.
            if (!sample.pMap) return engine.Fail("not an image map", RM_E_INVALIDARG);
            return WriteImageMap(engine, sample.pMap->map);
        // Events fall through to the failure below.
        case PinKind::Event:
            break;
    }
    return engine.Fail("events are not encoded", RM_E_NOINTERFACE);
}
constexpr RMInputPinVtbl kPinVtbl = {PinGetMimeType, PinGetProperties, PinGetBlockSize, PinEncode};

void EnumeratorRelease(RMPinEnumerator* self) { delete Self<PinEnumerator>(self); }
RMResult EnumeratorNext(RMPinEnumerator* self, RMInputPin** out) {
    if (!out) return RM_E_INVALIDARG;
    PinEnumerator* enumerator = Self<PinEnumerator>(self);
    // Pins come out in PinKind order. Past the end the cursor stays put, and every later Next
    // returns RM_NO_MORE_PINS.
    if (enumerator->nNext >= enumerator->pEngine->pins.size()) return RM_NO_MORE_PINS;
    *out = &enumerator->pEngine->pins[enumerator->nNext++];
    return RM_OK;
}
RMResult EnumeratorFirst(RMPinEnumerator* self, RMInputPin** out) {
    // Rewinds the cursor, so First always yields the audio pin.
    Self<PinEnumerator>(self)->nNext = 0;
    return EnumeratorNext(self, out);
}
constexpr RMPinEnumeratorVtbl kEnumeratorVtbl = {EnumeratorRelease, EnumeratorFirst,
                                                 EnumeratorNext};

// --- the engine ----------------------------------------------------------------

void EngineRelease(RMBuildEngine* self) { delete Self<Engine>(self); }
RMResult EngineGetPinEnumerator(RMBuildEngine* self, RMPinEnumerator** out) {
    if (!out) return RM_E_INVALIDARG;
    // Each call makes a new enumerator, which the caller must release.
    PinEnumerator* enumerator = new (std::nothrow) PinEnumerator;
    if (!enumerator) return RM_E_OUTOFMEMORY;
    enumerator->vtbl = &kEnumeratorVtbl;
    enumerator->pEngine = Self<Engine>(self);
    *out = enumerator;
    return RM_OK;
}
RMResult EngineSetPinEnabled(RMBuildEngine* self, const char* mimeType, int32_t enabled) {
    Engine* engine = Self<Engine>(self);
    for (InputPin& pin : engine->pins) {
        // Matching is by exact MIME string; a null or unknown type is refused.
        if (mimeType && std::strcmp(kMimeTypes[std::size_t(pin.kind)], mimeType) == 0) {
            pin.bEnabled = enabled != 0;
            return RM_OK;
        }
    }
    return RM_E_INVALIDARG;
}
RMResult EngineSetRealTime(RMBuildEngine*, int32_t realTime) {
    // Only non-real-time encoding is supported.
    return realTime ? RM_E_INVALIDARG : RM_OK;
}
RMResult EngineSetMultiRate(RMBuildEngine* self, int32_t multiRate) {
    Self<Engine>(self)->bMultiRate = multiRate != 0;
    return RM_OK;
}
RMResult EngineGetClip(RMBuildEngine* self, RMClipProperties** out) {
    if (!out) return RM_E_INVALIDARG;
    *out = &Self<Engine>(self)->clip;
    return RM_OK;
}
RMResult EngineGetTarget(RMBuildEngine* self, RMTargetSettings** out) {
    if (!out) return RM_E_INVALIDARG;
    *out = &Self<Engine>(self)->target;
    return RM_OK;
}
RMResult EngineGetAllocator(RMBuildEngine* self, RMSampleAllocator** out) {
    if (!out) return RM_E_INVALIDARG;
    *out = &Self<Engine>(self)->allocator;
    return RM_OK;
}

// The bits per second the stream is made for: the fastest audience chosen with
// multi-rate encoding, else the slowest; the 28k modem when none is.
int64_t TargetBitRate(const Engine& engine) {
    int64_t rate = 0;
    for (std::size_t i = 0; i < kAudienceRates.size(); ++i) {
        if (!engine.target.audiences[i]) continue;
        // The first chosen audience seeds rate; later ones replace it only when faster with
        // multi-rate, or slower without. For example, choosing 20000 and 80000 gives 80000 with
        // multi-rate and 20000 without.
        if (rate == 0 || (engine.bMultiRate ? kAudienceRates[i] > rate : kAudienceRates[i] < rate))
            rate = kAudienceRates[i];
    }
    return rate ? rate : kAudienceRates[RM_AUDIENCE_28K_MODEM];
}

RMResult EnginePrepare(RMBuildEngine* self) {
    Engine& engine = *Self<Engine>(self);
    // Each Prepare must be followed by a Done before another Prepare.
    if (engine.pWriter) return engine.Fail("encoding is already prepared", RM_E_UNEXPECTED);
    if (engine.clip.strOutput.empty()) return engine.Fail("no output file", RM_E_UNEXPECTED);
    RmWriter::Options options;
    options.strPath = engine.clip.strOutput;
    options.bVideo = engine.Pin(PinKind::Video).bEnabled;
    options.bAudio = engine.Pin(PinKind::Audio).bEnabled;
    // Only the audio and video pins count; event and image map pins do not.
    if (!options.bVideo && !options.bAudio) return engine.Fail("no stream is enabled");
    options.nWidth = int(engine.nWidth);
    options.nHeight = int(engine.nHeight);
    options.nFpsNum = int(engine.nFpsNum);
    options.nFpsDen = int(engine.nFpsDen);
    options.nAudioRate = int(engine.nSampleRate);
    const int64_t total = TargetBitRate(engine);
    options.nVideoBitRate =
        std::max(kMinVideoBitRate, total - (options.bAudio ? kAudioBitRate : 0));
    // Smooth spends fewer bits on detail; sharp and slide show may spend more, and a
    // slide show has key frames seldom, so that its stills get the bits.
    constexpr std::array<int, 4> kMinQuantizer = {2, 4, 1, 1};
    constexpr std::array<int, 4> kKeyframeSeconds = {10, 10, 5, 30};
    // For example, quality 2 gives a minimum quantizer of 1 and a key frame every 5 seconds.
    options.nMinQuantizer = kMinQuantizer[std::size_t(engine.target.nVideoQuality)];
    options.nKeyframeSeconds = kKeyframeSeconds[std::size_t(engine.target.nVideoQuality)];
    auto writer = std::make_unique<RmWriter>();
    if (!writer->Open(options)) return engine.Fail(writer->Error());
    // Stored only after Open succeeds, so a failed Prepare leaves the engine unprepared and may be
    // retried.
    engine.pWriter = std::move(writer);
    return RM_OK;
}
RMResult EngineDone(RMBuildEngine* self) {
    Engine& engine = *Self<Engine>(self);
    if (!engine.pWriter) return engine.Fail("encoding has not been prepared", RM_E_UNEXPECTED);
    // Moved out first, so the engine is unprepared even when Finish fails, and the writer is
    // destroyed on return.
    const std::unique_ptr<RmWriter> writer = std::move(engine.pWriter);
    return writer->Finish() ? RM_OK : engine.Fail(writer->Error());
}
// The pointer stays valid until the next failure or until the engine is released.
const char* EngineLastError(RMBuildEngine* self) { return Self<Engine>(self)->strError.c_str(); }

// Entries must follow the field order of RMBuildEngineVtbl.
constexpr RMBuildEngineVtbl kEngineVtbl = {
    EngineRelease,   EngineGetPinEnumerator, EngineSetPinEnabled, EngineSetRealTime,
    EngineSetMultiRate, EngineGetClip,       EngineGetTarget,     EngineGetAllocator,
    EnginePrepare,   EngineDone,             EngineLastError};

}  // namespace

// The engine's parts are all inside this library: the folders are accepted and not
// needed. A list that does not end is refused.
RM_EXPORT RMResult SetDLLAccessPath(const char* list) {
    // Only a null list is refused.
    if (!list) return RM_E_INVALIDARG;
    return RM_OK;
}

RM_EXPORT RMResult RMACreateRMBuildEngine(RMBuildEngine** out) {
    if (!out) return RM_E_INVALIDARG;
    // The encoder's notes on its rate control are no news to the user: failures come
    // back through LastError.
    av_log_set_level(AV_LOG_FATAL);
    Engine* engine = new (std::nothrow) Engine;
    if (!engine) return RM_E_OUTOFMEMORY;
    engine->vtbl = &kEngineVtbl;
    // Wires each pin and its properties to the engine, and gives each the kind matching its index.
    for (std::size_t i = 0; i < engine->pins.size(); ++i) {
        InputPin& pin = engine->pins[i];
        pin.vtbl = &kPinVtbl;
        pin.pEngine = engine;
        pin.kind = PinKind(i);
        pin.properties.vtbl = &kPropertiesVtbl;
        pin.properties.pEngine = engine;
        pin.properties.kind = pin.kind;
    }
    engine->clip.vtbl = &kClipVtbl;
    engine->target.vtbl = &kTargetVtbl;
    engine->allocator.vtbl = &kAllocatorVtbl;
    *out = engine;
    return RM_OK;
}
