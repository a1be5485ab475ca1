/*
 * Interactive counterpart of the command-line web export: checks that a video is loaded, asks for
 * a folder, copies the document into a WebProject and runs WebExporter under a modal progress
 * dialog.
 */
#include "app/WebPageExport.h"

#include <QApplication>
#include <QProgressDialog>
#include <filesystem>

#include "doc/CMovieDoc.h"
#include "export/web/WebExporter.h"
#include "export/web/WebProject.h"
#include "platform/Prompt.h"
#include "video/CMovieView.h"

void ExportWebPage(CMovieDoc& doc, Prompt& prompt, QWidget* parent) {
    IDocView* view = doc.GetView();
    if (!view || !view->IsVideoLoaded()) {
        prompt.Message(CMovieView::kNoVideoMessage);
        return;
    }
    Prompt::FileRequest request;
    request.bOpen = false;
    request.strTitle = "Export a web page into a folder";
    request.strFileName = std::filesystem::path(doc.GetFilePath()).stem().string() + "-web";
    // No overwrite prompt here: the exporter itself reports a folder that is not empty, which is
    // answered below.
    request.bOverwritePrompt = false;
    const std::optional<std::string> folder = prompt.ChooseFile(request);
    if (!folder) return;

    WebProject project;
    project.CopyDocument(doc);
    WebExporter::Options options;
    options.strTitle = std::filesystem::path(doc.GetFilePath()).stem().string();

    QProgressDialog progress("Exporting the web page...", "Stop", 0, 1000, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    auto onProgress = [&progress](double done) {
        // The dialog counts in thousandths, so 0.25 done shows 250 of 1000; processing events lets
        // a Stop click arrive, and returning false asks the exporter to stop.
        progress.setValue(static_cast<int>(done * 1000));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    std::string error;
    WebExporter::Result result =
        WebExporter().Export(project, *folder, options, onProgress, &error);
    // Only after a yes is the export run again with overwriting; a no, like a stop, ends without
    // any further message.
    if (result == WebExporter::Result::NotEmpty &&
        prompt.MessageBox(error + " Write the web page into it anyway?", Prompt::Buttons::YesNo) ==
            Prompt::Answer::Yes) {
        options.bOverwrite = true;
        result = WebExporter().Export(project, *folder, options, onProgress, &error);
    }
    progress.reset();
    if (result == WebExporter::Result::Done) {
        prompt.Message("The web page is ready: " +
                       (std::filesystem::path(*folder) / "index.html").string());
    } else if (result == WebExporter::Result::Failed) {
        prompt.Message(error);
    }
}
