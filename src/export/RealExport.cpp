/*
 * Encodes a source file with a build engine loaded at run time through dlopen. EncodeRealG2 opens
 * an ExportSource with PixelFormatTable[1] and mono 11025 Hz audio, starts a RealEncodeRun, and
 * has a CStreamPump pass video samples to OnVideo and audio samples to OnAudio. RealEncodeRun
 * loads the library, creates the engine, finds its audio, video and image-map pins, sets target
 * and pin properties, and prepares to encode. Per-stream failure flags let one stream stop while
 * the other goes on. After pumping, the image map built from the document is sent, then Stop
 * completes the file and releases the engine objects, in the order Start, samples, SendImageMap,
 * Stop.
 */
#include "export/RealExport.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "RmBuildEngine.h"
#include "doc/CMovieDoc.h"
#include "export/BottomUpPicture.h"
#include "export/CStreamPump.h"
#include "export/ExportSource.h"
#include "imagemap/ImageMapBuilder.h"
#include "platform/PixelFormat.h"
#include "platform/PluginLocation.h"
#include "platform/Prompt.h"
#include "platform/Surface.h"

// Frames that fit are kept as they are. Others are scaled by the smaller of the two ratios,
// keeping the aspect, truncated, and at least 1 pixel per side.
std::pair<int, int> FitRealFrameSize(int width, int height) {
    if (width <= kRealMaxWidth && height <= kRealMaxHeight) return {width, height};
    const double scale =
        std::min(double(kRealMaxWidth) / width, double(kRealMaxHeight) / height);
    return {std::max(1, int(width * scale)), std::max(1, int(height * scale))};
}

// Splits one frame's audio into engine-sized pieces and spreads their times linearly across the
// frame. For example, a size of 4000, block 1500, 40 ms and start 1000 give (0,1500,1000),
// (1500,1500,1015) and (3000,1000,1030). No data yields no pieces; a block of 0 or one at least as
// large as the data yields one piece.
std::vector<AudioPiece> SplitAudioBlock(uint32_t size, uint32_t blockSize, uint32_t msPerFrame,
                                        uint32_t startMs) {
    if (size == 0) return {};
    if (blockSize == 0 || blockSize >= size) return {{0, size, startMs}};
    std::vector<AudioPiece> pieces;
    for (uint32_t offset = 0; offset < size; offset += blockSize) {
        pieces.push_back({offset, std::min(blockSize, size - offset),
                          startMs + offset * msPerFrame / size});
    }
    return pieces;
}

namespace {

constexpr const char* kEngineFileName = "librmbuild.so";
constexpr const char* kEngineVariable = "REELMARK_RMBUILD";
// The same rate is used for the source's decoded audio and for the engine's audio pin.
constexpr int kAudioRate = 11025;

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

// The build engine library with its two entry points.
class EngineLibrary {
public:
    // Search order: the given path, then the environment variable when it is set and not empty,
    // then FindPlugin, then the bare file name.
    bool Load(std::string path, std::string* error) {
        if (path.empty()) {
            const char* named = std::getenv(kEngineVariable);
            path = named && *named ? named : FindPlugin(kEngineFileName);
            if (path.empty()) path = kEngineFileName;  // the dynamic loader's own search
        }
        // Clears any earlier loader error, so the dlerror below reports this dlopen.
        dlerror();
        // RTLD_NOW resolves every symbol at load time, so a broken library fails here rather than
        // during encoding.
        m_pHandle.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
        if (!m_pHandle) {
            const char* reason = dlerror();
            *error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
            return false;
        }
        setPath = reinterpret_cast<RMSetDLLAccessPathFn>(dlsym(m_pHandle.get(), "SetDLLAccessPath"));
        create = reinterpret_cast<RMACreateRMBuildEngineFn>(
            dlsym(m_pHandle.get(), "RMACreateRMBuildEngine"));
        // Both entry points are required; a library missing either one is refused.
        if (!setPath || !create) {
            *error = path + " is not a build engine";
            return false;
        }
        return true;
    }

    RMSetDLLAccessPathFn setPath = nullptr;
    RMACreateRMBuildEngineFn create = nullptr;

private:
    std::unique_ptr<void, LibraryCloser> m_pHandle;
};

// One encode's engine objects, from StartRealEngine to StopRealEngine.
class RealEncodeRun {
public:
    RealEncodeRun(const RealEncoderState& state, RealExportContext& context)
        : m_state(state), m_context(context) {}
    // Stop runs in the destructor body, before the members are destroyed. The engine objects are
    // therefore released before m_library closes the library.
    ~RealEncodeRun() { Stop(); }

    bool Start(const ExportSource& source, std::string* error);
    void OnVideo(ExportSample& sample, int frame);
    void OnAudio(ExportSample& sample, int frame);
    int SendImageMap();
    // Done encoding; false when the file could not be completed.
    bool Stop();
    // Why a stream stopped, or the file failed.
    const std::string& Failure() const { return m_strFailure; }
    int Frames() const { return m_nFrames; }
    int LastFrame() const { return m_nLastFrame; }

private:
    bool SetEngineDllPath();
    RMResult CreateRealEngine();
    bool SetupRealInputs(int channels, int rate, int bits);
    RMResult SendSample(RMInputPin* pin, RMMediaSample* sample, bool* pbFailed);
    void NoteFailure(const char* what);

    const RealEncoderState& m_state;
    RealExportContext& m_context;
    EngineLibrary m_library;
    FrameRate m_rate;
    int m_nFrameCount = 0;
    RMBuildEngine* m_pEngine = nullptr;
    RMInputPin* m_pAudioPin = nullptr;
    RMInputPin* m_pVideoPin = nullptr;
    RMInputPin* m_pImageMapPin = nullptr;
    RMMediaSample* m_pAudioSample = nullptr;
    RMMediaSample* m_pVideoSample = nullptr;
    RMImageMap* m_pImageMap = nullptr;
    // Both failure flags start true, so OnVideo and OnAudio send nothing until SetupRealInputs has
    // created their samples.
    bool m_bAudioFailed = true;
    bool m_bVideoFailed = true;
    // True between a successful PrepareToEncode and the DoneEncoding call in Stop.
    bool m_bPrepared = false;
    uint32_t m_nAudioBlockSize = 0;
    int m_nLastFrame = 0;
    int m_nFrames = 0;
    std::vector<uint8_t> m_staging;  // the hand-over picture, bottom-up rows
    std::string m_strFailure;
};

// Builds a list of NUL-terminated name=folder entries ended by an extra NUL. Every entry names the
// folder of the running program, read from /proc/self/exe. If that read fails, the folder is
// empty.
bool RealEncodeRun::SetEngineDllPath() {
    std::error_code ignored;
    const std::string folder =
        std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string();
    std::string block;
    for (const char* name : {"DT_Plugins", "DT_Codecs", "DT_EncSDK", "DT_Common"})
        block += std::string(name) + "=" + folder + '\0';
    block += '\0';
    return m_library.setPath(block.data()) >= 0;
}

// Pins are matched by MIME type, and a later pin of the same type replaces an earlier one. A pin
// whose type cannot be read is skipped. The loop ends at the first error or at RM_NO_MORE_PINS.
RMResult RealEncodeRun::CreateRealEngine() {
    RMResult result = m_library.create(&m_pEngine);
    if (result < 0) return result;
    RMPinEnumerator* enumerator = nullptr;
    result = m_pEngine->vtbl->GetPinEnumerator(m_pEngine, &enumerator);
    if (result < 0) return result;
    RMInputPin* pin = nullptr;
    char type[256];
    for (RMResult next = enumerator->vtbl->FirstPin(enumerator, &pin);
         next >= 0 && next != RM_NO_MORE_PINS;
         next = enumerator->vtbl->NextPin(enumerator, &pin)) {
        if (pin->vtbl->GetMimeType(pin, type, sizeof type) < 0) continue;
        if (std::strcmp(type, RM_MIME_AUDIO) == 0) m_pAudioPin = pin;
        else if (std::strcmp(type, RM_MIME_VIDEO) == 0) m_pVideoPin = pin;
        else if (std::strcmp(type, RM_MIME_IMAGEMAP) == 0) m_pImageMapPin = pin;
    }
    enumerator->vtbl->Release(enumerator);
    // All three pins are required; without one, creation fails.
    if (!m_pAudioPin || !m_pVideoPin || !m_pImageMapPin) return RM_E_NOINTERFACE;
    // The event pin is disabled and the others are enabled. The results of these calls are not
    // checked.
    for (auto [type, enabled] : {std::pair{RM_MIME_AUDIO, 1}, {RM_MIME_VIDEO, 1},
                                 {RM_MIME_EVENT, 0}, {RM_MIME_IMAGEMAP, 1}})
        m_pEngine->vtbl->SetPinEnabled(m_pEngine, type, enabled);
    m_pEngine->vtbl->SetRealTimeEncoding(m_pEngine, 0);
    m_pEngine->vtbl->SetMultiRateEncoding(m_pEngine, 1);

    RMTargetSettings* target = nullptr;
    if ((result = m_pEngine->vtbl->GetTargetSettings(m_pEngine, &target)) < 0) return result;
    if ((result = target->vtbl->SetVideoQuality(target, m_state.nVideoQuality)) < 0 ||
        (result = target->vtbl->SetAudioContent(target, m_state.nAudioContent)) < 0)
        return result;
    // The loop runs only over bAudience, so an empty bAudience adds no audience at all.
    target->vtbl->RemoveAllTargetAudiences(target);
    // The 28k modem audience is always encoded, whatever else is chosen.
    for (int i = 0; i < int(m_state.bAudience.size()); ++i) {
        if ((i == 0 || m_state.bAudience[std::size_t(i)]) &&
            (result = target->vtbl->AddTargetAudience(target, i)) < 0)
            return result;
    }
    return RM_OK;
}

bool RealEncodeRun::SetupRealInputs(int channels, int rate, int bits) {
    RMSampleAllocator* allocator = nullptr;
    RMPinProperties* audio = nullptr;
    RMPinProperties* video = nullptr;
    // The short-circuit stops at the first failing call. PrepareToEncode comes last, after every
    // property is set.
    if (m_pEngine->vtbl->GetSampleAllocator(m_pEngine, &allocator) < 0 ||
        m_pAudioPin->vtbl->GetPinProperties(m_pAudioPin, &audio) < 0 ||
        audio->vtbl->SetChannels(audio, uint32_t(channels)) < 0 ||
        audio->vtbl->SetSampleRate(audio, uint32_t(rate)) < 0 ||
        audio->vtbl->SetSampleSize(audio, uint32_t(bits)) < 0 ||
        m_pVideoPin->vtbl->GetPinProperties(m_pVideoPin, &video) < 0 ||
        video->vtbl->SetSize(video, uint32_t(m_state.nWidth), uint32_t(m_state.nHeight)) < 0 ||
        video->vtbl->SetVideoSwitches(video, 0, 0) < 0 ||
        video->vtbl->SetFrameRate(video, uint32_t(m_rate.num), uint32_t(m_rate.den)) < 0 ||
        m_pEngine->vtbl->PrepareToEncode(m_pEngine) < 0)
        return false;
    // Set before the samples are created, so Stop still calls DoneEncoding when sample creation
    // fails.
    m_bPrepared = true;
    // A sample that cannot be created only marks its own stream as failed; the encode goes on with
    // the other stream.
    m_bAudioFailed = allocator->vtbl->CreateMediaSample(allocator, &m_pAudioSample) < 0;
    m_bVideoFailed = allocator->vtbl->CreateMediaSample(allocator, &m_pVideoSample) < 0;
    if (allocator->vtbl->CreateImageMap(allocator, &m_pImageMap) < 0) m_pImageMap = nullptr;
    // Audio also needs a nonzero preferred block size, because OnAudio splits its data by it.
    if (!m_bAudioFailed &&
        (m_pAudioPin->vtbl->GetPreferredBlockSize(m_pAudioPin, &m_nAudioBlockSize) < 0 ||
         m_nAudioBlockSize == 0))
        m_bAudioFailed = true;
    return true;
}

bool RealEncodeRun::Start(const ExportSource& source, std::string* error) {
    // The rate and frame count are taken first, because SetupRealInputs and the end-of-clip flag
    // depend on them.
    m_rate = {source.FpsN(), source.FpsD()};
    m_nFrameCount = source.FrameCount();
    if (!m_library.Load(m_context.strEngineLibrary, error)) return false;
    if (!SetEngineDllPath()) {
        *error = "the build engine refused the program's folder";
        return false;
    }
    RMClipProperties* clip = nullptr;
    if (CreateRealEngine() < 0 || m_pEngine->vtbl->GetClipProperties(m_pEngine, &clip) < 0 ||
        clip->vtbl->SetOutputFile(clip, m_state.strTarget.c_str()) < 0) {
        *error = m_pEngine ? m_pEngine->vtbl->LastError(m_pEngine) : "no engine";
        return false;
    }
    // An engine that cannot open its output has nothing to encode into: a failure, not
    // an empty success.
    if (!SetupRealInputs(1, kAudioRate, 16)) {
        *error = m_pEngine->vtbl->LastError(m_pEngine);
        return false;
    }
    return true;
}

// Keeps only the first failure, so Failure reports the cause rather than a later effect. m_pEngine
// must not be null.
void RealEncodeRun::NoteFailure(const char* what) {
    if (m_strFailure.empty())
        m_strFailure = std::string(what) + ": " + m_pEngine->vtbl->LastError(m_pEngine);
}

RMResult RealEncodeRun::SendSample(RMInputPin* pin, RMMediaSample* sample, bool* pbFailed) {
    // Once a stream has failed, nothing more is encoded on it.
    if (*pbFailed) return RM_E_FAIL;
    const RMResult result = pin->vtbl->Encode(pin, sample);
    if (result < 0) {
        *pbFailed = true;
        NoteFailure(pin == m_pVideoPin ? "the video stream stopped" : "the sound stopped");
    }
    return result;
}

void RealEncodeRun::OnVideo(ExportSample& sample, int frame) {
    // A negative frame continues from the last frame.
    if (frame < 0) frame = m_nLastFrame + 1;
    m_nLastFrame = frame;
    Surface& picture = *sample.pFrame;
    ApplySequenceEffects(m_context.doc, m_context.runEffect, picture, frame,
                         m_state.nKeyframeStep);
    if (m_context.pMonitor) m_context.pMonitor->ShowFrame(picture, frame);
    // Effects and the monitor run before this check, so the preview goes on after the video stream
    // fails.
    if (m_bVideoFailed) return;

    // One copy: the picture scaled, upside down, into the hand-over buffer.
    PackBottomUp(picture, m_state.nWidth, m_state.nHeight, &m_staging);
    // The end-of-clip flag is set from the frame count. With 300 frames, frame 299 and any later
    // frame carry it.
    const uint32_t flags = m_nFrameCount > 0 && frame >= m_nFrameCount - 1 ? RM_SAMPLE_END_OF_CLIP : 0;
    if (m_pVideoSample->vtbl->SetBuffer(m_pVideoSample, m_staging.data(), uint32_t(m_staging.size()),
                                        uint32_t(MsFromFrame(frame, m_rate)), flags) >= 0 &&
        SendSample(m_pVideoPin, m_pVideoSample, &m_bVideoFailed) >= 0)
        ++m_nFrames;
}

void RealEncodeRun::OnAudio(ExportSample& sample, int frame) {
    // Audio times come from the video frame number, not from the audio's own time. A negative
    // frame is clamped to 0.
    if (m_bAudioFailed || !sample.pAudio || sample.pAudio->empty()) return;
    const uint32_t msPerFrame = uint32_t(MsFromFrame(1, m_rate));
    const uint32_t startMs = uint32_t(MsFromFrame(std::max(frame, 0), m_rate));
    const std::vector<uint8_t>& data = *sample.pAudio;
    for (const AudioPiece& piece :
         SplitAudioBlock(uint32_t(data.size()), m_nAudioBlockSize, msPerFrame, startMs)) {
        if (m_pAudioSample->vtbl->SetBuffer(m_pAudioSample, data.data() + piece.offset,
                                            piece.length, piece.timeMs, 0) < 0 ||
            SendSample(m_pAudioPin, m_pAudioSample, &m_bAudioFailed) < 0)
            return;
    }
}

// Returns the number of shapes sent, or 0 when there is no map or it fails. One shape handle is
// reused: it is reset and filled for each shape, then added.
int RealEncodeRun::SendImageMap() {
    if (!m_pImageMap) return 0;
    ImageMapRequest request;
    request.width = m_state.nWidth;
    request.height = m_state.nHeight;
    // The map covers frames only up to the last one OnVideo saw.
    request.lastFrame = m_nLastFrame;
    request.step = m_state.nKeyframeStep;
    request.rate = m_rate;
    const ImageMap map = BuildImageMap(m_context.doc, request);
    RMImageMap* engineMap = m_pImageMap;
    engineMap->vtbl->SetTimeSpan(engineMap, uint32_t(map.startMs), uint32_t(map.endMs));
    engineMap->vtbl->SetMapRect(engineMap, 0, 0, uint32_t(map.width), uint32_t(map.height));
    const RMShape handle = engineMap->vtbl->NewShape(engineMap);
    if (handle == 0) return 0;
    for (const ImageMapShape& shape : map.shapes) {
        const uint16_t corners[4] = {shape.x1, shape.y1, shape.x2, shape.y2};
        engineMap->vtbl->ResetShape(engineMap, handle);
        engineMap->vtbl->SetShapeType(engineMap, handle, RM_SHAPE_RECTANGLE);
        engineMap->vtbl->SetShapeCoordinates(engineMap, handle, 4, corners);
        engineMap->vtbl->SetShapeTimeSpan(engineMap, handle, uint32_t(shape.startMs),
                                          uint32_t(shape.endMs));
        if (!shape.text.empty()) engineMap->vtbl->SetShapeText(engineMap, handle, shape.text.c_str());
        switch (shape.action) {
            case ImageMapAction::Seek:
                engineMap->vtbl->SetSeekAction(engineMap, handle, uint32_t(shape.seekMs));
                break;
            case ImageMapAction::PlayFile:
                engineMap->vtbl->SetPlayFileAction(engineMap, handle, shape.target.c_str());
                break;
            case ImageMapAction::Url:
                engineMap->vtbl->SetUrlAction(engineMap, handle, shape.target.c_str());
                break;
            case ImageMapAction::None:
                break;
        }
        engineMap->vtbl->AddShape(engineMap, handle);
    }
    RMMediaSample* sample = nullptr;
    // A failure here is recorded in Failure but does not mark either stream as failed.
    if (engineMap->vtbl->GetMediaSample(engineMap, &sample) < 0 ||
        m_pImageMapPin->vtbl->Encode(m_pImageMapPin, sample) < 0) {
        NoteFailure("the image map was not written");
        return 0;
    }
    return int(map.shapes.size());
}

bool RealEncodeRun::Stop() {
    bool bDone = true;
    // DoneEncoding runs at most once, and only after a successful PrepareToEncode. The result is
    // false only if it fails.
    if (m_pEngine && m_bPrepared) {
        m_bPrepared = false;
        if (m_pEngine->vtbl->DoneEncoding(m_pEngine) < 0) {
            NoteFailure("the file was not completed");
            bDone = false;
        }
    }
    if (m_pAudioSample) m_pAudioSample->vtbl->Release(m_pAudioSample);
    if (m_pVideoSample) m_pVideoSample->vtbl->Release(m_pVideoSample);
    if (m_pImageMap) m_pImageMap->vtbl->Release(m_pImageMap);
    if (m_pEngine) m_pEngine->vtbl->Release(m_pEngine);
    // The pointers are nulled, so the second Stop, called from the destructor, does nothing.
    m_pAudioSample = m_pVideoSample = nullptr;
    m_pImageMap = nullptr;
    m_pEngine = nullptr;
    m_pAudioPin = m_pVideoPin = m_pImageMapPin = nullptr;
    return bDone;
}

}  // namespace

RealExportResult EncodeRealG2(const RealEncoderState& state, const std::string& sourcePath,
                              RealExportContext& context) {
    RealExportResult result;
    ExportSource source(PixelFormatTable[1], AudioFormat{kAudioRate, 1});
    if (!source.Open(sourcePath, &result.strDetail)) {
        context.prompt.Message(realmsg::kCannotOpenSource);
        return result;
    }
    // A frame rate is required, because every video and audio timestamp is derived from frame
    // numbers.
    if (source.FpsN() <= 0 || !source.HasStream(StreamPurpose::Video)) {
        result.strDetail = "the source has no video with a frame rate";
        context.prompt.Message(realmsg::kCannotOpenSource);
        return result;
    }
    if (context.pMonitor) context.pMonitor->SetFrameCount(source.FrameCount());
    RealEncodeRun encoding(state, context);
    if (!encoding.Start(source, &result.strDetail)) {
        result.bEngineFailure = true;
        context.prompt.Message(realmsg::kEngineFailure);
        return result;
    }
    CStreamPump pump(nullptr);
    pump.AddStream(StreamPurpose::Video,
                   [&](ExportSample& sample, int frame) { encoding.OnVideo(sample, frame); });
    pump.AddStream(StreamPurpose::Audio,
                   [&](ExportSample& sample, int frame) { encoding.OnAudio(sample, frame); });
    const CStreamPump::Result pumped = pump.Run(source, 0, -1, context.pCancelRequests);
    // The image map is sent even after a failed or stopped pump, and before Stop, which completes
    // the file.
    result.nShapes = encoding.SendImageMap();
    const bool bCompleted = encoding.Stop();
    result.nFrames = encoding.Frames();
    const bool bPumped = pumped == CStreamPump::Result::Completed;
    // If the pump did not complete, its error is reported; otherwise the first engine failure is.
    result.strDetail = bPumped ? encoding.Failure() : pump.Error();
    // The file counts as written only if pumping completed, the engine completed the file and no
    // failure was recorded.
    result.bWritten = bPumped && bCompleted && result.strDetail.empty();
    if (!result.bWritten) context.prompt.Message(realmsg::kStopped + result.strDetail);
    return result;
}
