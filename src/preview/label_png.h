#pragma once
// A drawn label as a PNG file of one bit a dot: the picture is black on
// white, so one bit holds it, and a fast compression level keeps the
// writing cheaper than the drawing. The file says 8 dots a millimetre, so
// that viewers show the label at its size.
#include <QByteArray>
#include <QImage>

namespace tagwright {

// The PNG bytes of a grey image: each dot darker than mid-grey is black.
QByteArray EncodeLabelPng(const QImage& grey, int dotsPerMetre);

}  // namespace tagwright
