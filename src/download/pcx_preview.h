#pragma once
// The PCX downloader's preview of the chosen image: the picture, its size
// in printer dots and in millimetres, and its colour depth; "Not a PCX
// image" for a file that is none.
#include <QGroupBox>
#include <QImage>

class QFile;
class QLabel;

namespace tagwright {

struct PcxImage;

// The decoded picture as a Qt image; a null image unless it decoded.
QImage ToQImage(const PcxImage& image);

class PcxPreview : public QGroupBox {
  Q_OBJECT
 public:
  static constexpr int PICTURE_WIDTH = 200;
  static constexpr int PICTURE_HEIGHT = 150;

  explicit PcxPreview(QWidget* parent = nullptr);
  // Decodes the open file (from its start) and shows it.
  void ShowFile(QFile& file);
  void Clear();

  const QImage& Image() const { return image_; }
  QString DotsText() const;
  QString MillimetresText() const;
  QString DepthText() const;
  QString StatusText() const;

 private:
  QImage image_;
  QLabel* picture_ = nullptr;
  QLabel* dots_ = nullptr;
  QLabel* millimetres_ = nullptr;
  QLabel* depth_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tagwright
