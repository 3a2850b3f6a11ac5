/*
 * Turns a PCX file into the picture and the text lines of the preview group box. ShowFile clears
 * the old state, has DecodePcx read the file, sets the text lines from the header and passes the
 * result through ToQImage, which hands back a null image unless decoding ended with Ok. The
 * full-size picture stays in image_, while the label gets a scaled copy. The text getters read the
 * labels back, so the labels are the one store of those texts.
 */
#include "download/pcx_preview.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "download/core/pcx_decoder.h"
#include "download/core/preview_text.h"
#include "download/download_file.h"
#include "ui/widgets.h"

namespace tagwright {

QImage ToQImage(const PcxImage& image) {
  if (image.status != PcxStatus::Ok) return QImage();
  QImage out(image.header.width, image.header.height, QImage::Format_RGB32);
  // A QImage is null when a side is zero or its memory can't be had, and then there are no rows to
  // copy into.
  if (out.isNull()) return out;
  // Format_RGB32 takes four bytes a pixel, so a row 100 dots wide is 400 bytes. The offset into
  // pixels below counts elements, not bytes.
  const size_t rowBytes = static_cast<size_t>(image.header.width) * sizeof(uint32_t);
  for (int y = 0; y < image.header.height; ++y)
    std::memcpy(out.scanLine(y), image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.header.width),
                rowBytes);
  return out;
}

PcxPreview::PcxPreview(QWidget* parent) : QGroupBox(QStringLiteral("Image Preview"), parent) {
  picture_ = new QLabel(this);
  picture_->setFixedSize(PICTURE_WIDTH, PICTURE_HEIGHT);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picture_->setAccessibleName(QStringLiteral("Image preview"));
  dots_ = new ui::ValueLabel(QStringLiteral("Size in dots"), this);
  millimetres_ = new ui::ValueLabel(QStringLiteral("Size in millimetres"), this);
  depth_ = new ui::ValueLabel(QStringLiteral("Colour depth"), this);
  status_ = new ui::ValueLabel(QStringLiteral("Preview"), this);
  for (QLabel* l : {status_, dots_, millimetres_, depth_}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture_, 0, Qt::AlignHCenter);
  for (QLabel* l : {status_, dots_, millimetres_, depth_}) layout->addWidget(l);
  layout->addStretch(1);
  Clear();
}

void PcxPreview::Clear() {
  image_ = QImage();
  picture_->clear();
  picture_->setAccessibleDescription(QString());
  status_->setText(QStringLiteral("No image chosen"));
  for (QLabel* l : {dots_, millimetres_, depth_}) l->clear();
}

void PcxPreview::ShowFile(QFile& file) {
  // Clearing first means that an early return leaves no picture, size or depth of the previous
  // file.
  Clear();
  FilePcxSource source(file);
  const PcxImage decoded = DecodePcx(source);
  const PcxHeader& h = decoded.header;
  switch (decoded.status) {
    // Only this case returns. A file that is too large or truncated still gets its size and depth
    // from the header, and its picture stays empty because ToQImage gives a null image.
    case PcxStatus::NotPcx: status_->setText(QString::fromLatin1(NOT_PCX_TEXT)); return;
    case PcxStatus::TooLarge: status_->setText(QString::fromLatin1(TOO_LARGE_TEXT)); break;
    case PcxStatus::Truncated: status_->setText(QString::fromLatin1(TRUNCATED_TEXT)); break;
    case PcxStatus::Ok: status_->clear(); break;
  }
  dots_->setText(QString::fromStdString(SizeInDotsText(h.width, h.height)));
  millimetres_->setText(QString::fromStdString(SizeInMillimetresText(h.width, h.height)));
  depth_->setText(QString::fromStdString(tagwright::DepthText(h.Depth())));
  image_ = ToQImage(decoded);
  if (image_.isNull()) return;
  // Shown whole in the box; small images are enlarged by whole dots so
  // that each dot stays sharp.
  QImage shown;
  if (image_.width() <= PICTURE_WIDTH && image_.height() <= PICTURE_HEIGHT) {
    // The smaller quotient keeps both sides inside the box: 100 x 30 dots give min(2, 5) = 2 and
    // are shown as 200 x 60. The null check above rules out a division by zero.
    const int factor = std::max(1, std::min(PICTURE_WIDTH / image_.width(), PICTURE_HEIGHT / image_.height()));
    shown = image_.scaled(image_.width() * factor, image_.height() * factor);
  } else {
    // The tighter side sets the scale: 400 x 150 dots become 200 x 75.
    shown = image_.scaled(PICTURE_WIDTH, PICTURE_HEIGHT, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  picture_->setPixmap(QPixmap::fromImage(shown));
  picture_->setAccessibleDescription(dots_->text());
}

QString PcxPreview::DotsText() const { return dots_->text(); }
QString PcxPreview::MillimetresText() const { return millimetres_->text(); }
QString PcxPreview::DepthText() const { return depth_->text(); }
QString PcxPreview::StatusText() const { return status_->text(); }

}  // namespace tagwright
