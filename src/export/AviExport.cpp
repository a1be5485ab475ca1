/*
 * Drives one AVI export from the settings to a finished file. It checks the size, opens the
 * source, sets up an AviWriter with the chosen encoders, and lets CStreamPump carry pictures and
 * sound from the source into the writer. Inside the pump's video callback each frame gets the
 * document's sequence effects burnt in and is shown on the monitor. The writer is then either
 * finished, which gives the file the target's name, or abandoned, which removes its temporary
 * file.
 */
#include "export/AviExport.h"

#include "export/AviWriter.h"
#include "export/CStreamPump.h"
#include "export/ExportSource.h"
#include "platform/PixelFormat.h"
#include "platform/Prompt.h"

namespace {

constexpr int kMaxSide = 8192;

// A connection failure is told as a compressor error only when a video or audio compressor is set;
// CannotStart and any other failure get the generic output message.
const char* MessageOf(AviWriter::Failure failure, bool bEncoder) {
    switch (failure) {
        case AviWriter::Failure::CannotCreateTarget:
            return avimsg::kCannotCreateTarget;
        case AviWriter::Failure::NoEncoder:
            return avimsg::kNoCompressor;
        case AviWriter::Failure::CannotConnect:
            return bEncoder ? avimsg::kCannotInitialiseCompressor : avimsg::kCannotConnect;
        default:
            return avimsg::kCannotInitialiseOutput;
    }
}

}  // namespace

AviExportResult EncodeAvi(const ExportSettings& settings, AviExportContext& context) {
    AviExportResult result;
    if (settings.nWidth < 1 || settings.nHeight < 1 || settings.nWidth > kMaxSide ||
        settings.nHeight > kMaxSide) {
        result.strDetail = avimsg::kBadSize;
        context.prompt.Message(avimsg::kBadSize);
        return result;
    }
    // An index outside 0 to 2, such as 5 or -1, falls back to format 1.
    const int pixelFormat = settings.nPixelFormat >= 0 && settings.nPixelFormat < 3
                                ? settings.nPixelFormat : 1;
    ExportSource source(PixelFormatTable[pixelFormat], AudioFormat{});
    if (!source.Open(settings.strSourcePath, &result.strDetail)) {
        context.prompt.Message(avimsg::kCannotOpenSource);
        return result;
    }
    if (context.pMonitor) context.pMonitor->SetFrameCount(source.FrameCount());

    AviWriter::Options options;
    options.strTarget = settings.strTargetPath;
    options.nWidth = settings.nWidth;
    options.nHeight = settings.nHeight;
    // May change the size to suit the encoder: with an encoder taking I420, 641 by 481 becomes 640
    // by 480.
    AviWriter::FitSize(settings.strVideoCompressor, &options.nWidth, &options.nHeight);
    // Without a positive frame-rate numerator from the source, the options keep their own frame
    // rate.
    if (source.FpsN() > 0) {
        options.nFpsN = source.FpsN();
        options.nFpsD = source.FpsD();
    }
    options.audioFormat = source.GetAudioFormat();
    options.strVideoEncoder = settings.strVideoCompressor;
    options.strAudioEncoder = settings.strAudioCompressor;
    AviWriter writer;
    const AviWriter::Failure failure = writer.Create(options);
    if (failure != AviWriter::Failure::None) {
        result.strDetail = writer.Error();
        const bool bEncoder = !settings.strVideoCompressor.empty() ||
                              !settings.strAudioCompressor.empty();
        context.prompt.Message(MessageOf(failure, bEncoder));
        return result;
    }

    CStreamPump pump(&writer);
    pump.AddStream(StreamPurpose::Video, [&](ExportSample& sample, int frame) {
        ApplySequenceEffects(context.doc, context.runEffect, *sample.pFrame, frame);
        if (context.pMonitor) context.pMonitor->ShowFrame(*sample.pFrame, frame);
    });
    pump.AddStream(StreamPurpose::Audio, nullptr);
    const CStreamPump::Result run = pump.Run(source, settings.llStartTime, settings.llEndTime,
                                             context.pCancelRequests);
    result.nFrames = pump.FramesWritten();
    // An abandon wins over every other outcome: the file is dropped with no prompt message,
    // whatever the pump returned.
    if (context.pAbandon && context.pAbandon->load()) {
        writer.Abandon();
        result.strDetail = avimsg::kInterrupted;
        return result;
    }
    if (run == CStreamPump::Result::Completed && writer.Finish()) {
        result.bWritten = true;
        return result;
    }
    writer.Abandon();
    // After a completed run only Finish can have failed, so the writer's error is told; otherwise
    // the pump's.
    result.strDetail = run == CStreamPump::Result::Completed ? writer.Error() : pump.Error();
    context.prompt.Message(avimsg::kStopped + result.strDetail);
    return result;
}
