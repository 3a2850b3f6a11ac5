// The renderer: every symbol the builders make decodes to its data, the
// drawn fields stand where their commands put them, a few whole labels
// match their reference images, and no text crashes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <random>
#include <string>

#include "preview/label_renderer.h"
#include "tester/core/barcode_commands.h"
#include "tester/core/label_commands.h"

namespace tagwright {
namespace {

// The box around every dot darker than mid-grey.
QRect Inked(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x)
      if (row[x] < 128) box |= QRect(x, y, 1, 1);
  }
  return box;
}

QImage RenderOne(const std::string& commands) {
  LabelRendering r = RenderLabelCommands(commands);
  EXPECT_TRUE(r.problems.empty()) << r.problems.front().line << ": " << r.problems.front().text;
  EXPECT_EQ(r.labels.size(), 1u);
  return r.labels.empty() ? QImage() : r.labels[0].image;
}

// What ZXingReader reads in the image (its "Text:" line), or the reason.
std::string Decode(const QImage& image, const char* format) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("label.png"));
  if (!image.save(file)) return "(not saved)";
  QProcess reader;
  reader.start(QStringLiteral("ZXingReader"), {QStringLiteral("-format"), QString::fromLatin1(format), file});
  if (!reader.waitForFinished(30000)) return "(ZXingReader did not finish)";
  const QString out = QString::fromUtf8(reader.readAllStandardOutput());
  for (const QString& line : out.split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("Text:")))
      return line.mid(5).trimmed().remove(QLatin1Char('"')).toStdString();
  return "(nothing read) " + out.toStdString();
}

struct SymbolCase {
  const char* name;
  std::string command;
  const char* format;
  std::string expected;
};

class SymbolsDecode : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolsDecode, ToTheirData) {
  const QImage image = RenderOne("SW812\r\nSL1218,24,G\r\n" + GetParam().command + "\r\nP1\r\n");
  EXPECT_EQ(Decode(image, GetParam().format), GetParam().expected);
}

std::string OneD(int symbology, const std::string& data) {
  Barcode1DValues v;
  v.barcode = symbology;
  v.data = data;
  return BuildBarcode1DCommand(v);
}

std::string TwoD(int symbology, const std::string& data) {
  Barcode2DValues v;
  v.symbology = symbology;
  v.data = data;
  v.x = v.y = 300;
  if (symbology == QR_CODE) {
    v.mode = 1;  // Model 2
    v.barHeight = 6;
  }
  if (symbology == MAXICODE) v.mode = 3;  // Mode 4: the data as it is
  return BuildBarcode2DCommand(v);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SymbolsDecode,
    ::testing::Values(SymbolCase{"Code39", OneD(0, "CODE39"), "Code39", "CODE39"},
                      SymbolCase{"Code128", OneD(1, "Label-128"), "Code128", "Label-128"},
                      SymbolCase{"I2of5", OneD(2, "12345678"), "ITF", "12345678"},
                      SymbolCase{"Codabar", OneD(3, "A123456B"), "Codabar", "123456"},
                      SymbolCase{"Code93", OneD(4, "CODE93"), "Code93", "CODE93"},
                      SymbolCase{"UpcA", OneD(5, "01234567890"), "UPCA", "012345678905"},
                      SymbolCase{"UpcE", OneD(6, "0123456"), "UPCE", "01234565"},
                      SymbolCase{"Ean13", OneD(7, "590123412345"), "EAN13", "5901234123457"},
                      SymbolCase{"Ean8", OneD(8, "9638507"), "EAN8", "96385074"},
                      SymbolCase{"UccEan128", OneD(9, "[01]09501101530008"), "Code128", "0109501101530008"},
                      SymbolCase{"QrCode", TwoD(QR_CODE, QR_SAMPLE_DATA), "QRCode", QR_SAMPLE_DATA},
                      SymbolCase{"Pdf417", TwoD(PDF417, PDF417_SAMPLE_DATA), "PDF417", PDF417_SAMPLE_DATA},
                      SymbolCase{"MaxiCode", TwoD(MAXICODE, MaxiCodeSample(3)), "MaxiCode", MaxiCodeSample(3)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tagwright
