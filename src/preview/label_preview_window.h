#pragma once
// "Label Preview": the labels of a command text drawn as the printer would
// print them, beside the tester while the text is typed. It follows the text
// (drawn again a short while after the last change), shows each label at a
// chosen zoom with millimetre rulers, its copy count, and the lines whose
// commands were not drawn.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/label_renderer.h"
#include "ui/command_text_source.h"

class QComboBox;
class QLabel;
class QListWidget;
class QScrollArea;
class QVBoxLayout;

namespace tagwright {

class LabelSheet;

class LabelPreviewWindow : public QDialog {
  Q_OBJECT
 public:
  // The pause after the last change before the labels are drawn again.
  static constexpr int DEFAULT_UPDATE_DELAY_MS = 60;
  // The zoom list; "Fit" shows the largest label whole.
  static inline const QStringList ZOOM_ITEMS = {QStringLiteral("Fit"), QStringLiteral("25 %"), QStringLiteral("50 %"),
                                                QStringLiteral("100 %"), QStringLiteral("200 %")};

  explicit LabelPreviewWindow(ui::CommandTextSource& source, QWidget* parent = nullptr);
  ~LabelPreviewWindow() override;

  void SetUpdateDelay(int ms) { timer_.setInterval(ms); }
  int UpdateDelay() const { return timer_.interval(); }
  // Reads the text and draws it now, as the timer does after a change.
  void UpdateNow();

  // What is shown: the labels, the zoom in force (1 is one pixel a dot).
  int LabelCount() const { return static_cast<int>(rendering_.labels.size()); }
  const LabelRendering& Rendering() const { return rendering_; }
  double Scale() const { return scale_; }
  // The caption of label index (0-based), e.g. "Label 1 of 2, 3 copies".
  static QString LabelCaption(const RenderedLabel& label, int index, int count);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A closed window reads a change only when it is shown again.
  void showEvent(QShowEvent* event) override;

 private:
  void NoteChange();
  void ApplyZoom();
  double FitScale() const;
  void ShowLabels();

  QPointer<ui::CommandTextSource> source_;
  LabelProgramReader reader_;
  std::optional<uint64_t> read_;  // the revision of the source's bytes last read
  LabelRenderer renderer_;
  LabelRendering rendering_;
  QTimer timer_;
  bool stale_ = false;  // changed while closed
  double scale_ = 1.0;
  QComboBox* zoom_ = nullptr;
  QLabel* summary_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* sheets_ = nullptr;
  std::vector<QLabel*> captions_;
  std::vector<LabelSheet*> sheetWidgets_;
  QListWidget* notDrawn_ = nullptr;
};

}  // namespace tagwright
