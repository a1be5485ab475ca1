#pragma once

class CMovieDoc;
class Prompt;
class QWidget;

// File > Export > "Web page...": asks for a folder and writes the document's sequences
// and video there as a web page, with a progress window that can stop the export.
void ExportWebPage(CMovieDoc& doc, Prompt& prompt, QWidget* parent);
