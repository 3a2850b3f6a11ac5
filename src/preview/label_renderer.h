#pragma once
// Draws the labels of a command text as the printer would print them, one
// image per label at one pixel a dot (8 dots a millimetre), black on white.
// Barcodes come from libzint. No widgets: the preview window, the command
// line's --render and the tests share it.
#include <QImage>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/code_pages.h"
#include "preview/core/label_program.h"

namespace tagwright {

struct RenderedLabel {
  QImage image;
  bool printed = false;  // false for what no print command has printed yet
  int copies = 0;
  int sets = 0;
};

struct LabelRendering {
  std::vector<RenderedLabel> labels;
  // What could not be drawn, with its line, in line order.
  std::vector<LabelProblem> problems;
};

// The most one rendering draws, in dots painted (with a share for each
// character and symbol): what lies beyond is listed, not drawn.
inline constexpr long long PREVIEW_MAX_WORK = 256LL * 1000 * 1000;

// Draws command texts one after the other, keeping the sized fonts and the
// labels of the last text: a label whose size, margins and item lines are
// unchanged is not drawn again, so an edit redraws only the label it
// touches.
class LabelRenderer {
 public:
  LabelRenderer();
  ~LabelRenderer();
  LabelRenderer(const LabelRenderer&) = delete;
  LabelRenderer& operator=(const LabelRenderer&) = delete;

  LabelRendering Render(const std::string& commands);
  LabelRendering Render(const LabelProgram& program);
  // The code page the printer reads text in (at first "WPC1252 - Latin I").
  void SetCodePage(const CodePage& page);
  QImage RenderLabel(const LabelPage& page, std::vector<LabelProblem>& problems);

  struct Impl;

 private:
  QImage Draw(const LabelPage& page, std::vector<LabelProblem>& problems,
              std::vector<std::pair<size_t, std::string>>* itemProblems);
  std::unique_ptr<Impl> impl_;
};

// Reads and draws a command text.
LabelRendering RenderLabelCommands(const std::string& commands);
// Draws one label; what cannot be drawn (data a symbology cannot encode)
// is added to problems and left out.
QImage RenderLabel(const LabelPage& page, std::vector<LabelProblem>& problems);

}  // namespace tagwright
