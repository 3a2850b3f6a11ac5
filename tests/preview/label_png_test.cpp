// The label pictures' PNG form: one bit a dot, read back dot for dot by
// Qt's own reader, at every width a row of bits can end on.
#include "preview/label_png.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

namespace tagwright {
namespace {

// Dots in a pattern that no row or column repeats whole, with greys on
// either side of the middle.
QImage Pattern(int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const int v = (x * 7 + y * 13 + x * y) % 5;
      row[x] = static_cast<uchar>(v == 0 ? 0 : v == 1 ? 127 : v == 2 ? 128 : v == 3 ? 255 : 40);
    }
  }
  return image;
}

TEST(LabelPng, EveryDotComesBackBlackOrWhiteAtEveryRowEnd) {
  for (const int width : {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 812}) {
    const QImage source = Pattern(width, 5);
    const QByteArray png = EncodeLabelPng(source, 8000);
    ASSERT_GT(png.size(), 33) << width;
    // IHDR: one bit a dot, grey.
    EXPECT_EQ(png[24], 1) << width;
    EXPECT_EQ(png[25], 0) << width;
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG")) << width;
    ASSERT_EQ(back.size(), source.size()) << width;
    EXPECT_EQ(back.dotsPerMeterX(), 8000);
    EXPECT_EQ(back.dotsPerMeterY(), 8000);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(qGray(back.pixel(x, y)), source.constScanLine(y)[x] >= 128 ? 255 : 0)
            << "width " << width << " at " << x << "," << y;
  }
}

TEST(LabelPng, AnEmptyPictureGivesNoFile) { EXPECT_TRUE(EncodeLabelPng(QImage(), 8000).isEmpty()); }

}  // namespace
}  // namespace tagwright
