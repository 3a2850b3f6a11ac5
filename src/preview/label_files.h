#pragma once
// The labels of a command file drawn to PNG files without a window:
// label-1.png, label-2.png, ... in a folder, one pixel a dot (the files say
// 8 dots a millimetre, so viewers show them at their size).
#include <QString>
#include <string>

namespace tagwright {

// Draws the labels of the command file (the bytes as the tester saves them,
// read up to a zero byte, at most 16 MB, as its Load does) into folder, made when missing.
// Returns 0 when everything was drawn; 1 with the lines not drawn in errors,
// one "FILE:LINE: text" line each (the images are written all the same), or
// with a message why the file or the folder could not be used.
int RenderCommandFile(const QString& file, const QString& folder, std::string& errors);

}  // namespace tagwright
