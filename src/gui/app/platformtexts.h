#pragma once

#include <QString>

// Texts that name the desktop the program runs on: Explorer and a bundled ffmpeg.exe on Windows,
// the file manager and the distribution's ffmpeg package elsewhere.
namespace tovana {

QString revealInFileManagerText(); // the row menu's entry
QString missingFfmpegText();       // the box when ffmpeg does not run

} // namespace tovana
