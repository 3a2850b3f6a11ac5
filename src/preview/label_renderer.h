#pragma once
// Draws the labels of a command text as the printer would print them, one
// image per label at one pixel a dot (8 dots a millimetre), black on white.
// Barcodes come from libzint. No widgets: the preview window, the command
// line's --render and the tests share it.
#include <QImage>
#include <string>
#include <vector>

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

// Reads and draws a command text.
LabelRendering RenderLabelCommands(const std::string& commands);
// Draws one label; what cannot be drawn (data a symbology cannot encode)
// is added to problems and left out.
QImage RenderLabel(const LabelPage& page, std::vector<LabelProblem>& problems);

}  // namespace tagwright
