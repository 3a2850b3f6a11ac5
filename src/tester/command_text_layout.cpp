#include "tester/command_text_layout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

namespace tagwright {

CommandTextLayout::CommandTextLayout(QTextDocument* document, QWidget* view)
    : QPlainTextDocumentLayout(document), view_(view) {}

void CommandTextLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
  QTextDocument* doc = document();
  const QTextBlock first = doc->findBlock(from);
  const QTextBlock last = doc->findBlock(std::max(0, from + std::max(charsRemoved, charsAdded) - 1));
  // Everything else (lines added or removed, the first change) goes the
  // plain layout's way, which also keeps its own count of the lines.
  if (blockCount_ < 0 || doc->blockCount() != blockCount_ || first != last || !first.isValid() || first.length() == 0 ||
      !first.isVisible()) {
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    blockCount_ = doc->blockCount();
    return;
  }
  const int linesBefore = first.lineCount();
  LayOutBlock(first);
  if (first.lineCount() == linesBefore) {
    emit updateBlock(first);
    return;
  }
  emit documentSizeChanged(documentSize());
  emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

// As the plain layout lays out a block, without looking for the widest line.
void CommandTextLayout::LayOutBlock(const QTextBlock& block) {
  QTextDocument* doc = document();
  const qreal margin = doc->documentMargin();
  QTextLayout* layout = block.layout();
  layout->setTextOption(doc->defaultTextOption());
  qreal available = view_->width() > 0 ? qreal(view_->width()) : qreal(INT_MAX);
  available -= 2 * margin;
  qreal height = 0;
  layout->beginLayout();
  for (;;) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);
    line.setLineWidth(available);
    line.setPosition(QPointF(margin, height));
    height += line.height();
    if (line.leading() < 0) height += std::ceil(line.leading());
  }
  layout->endLayout();
  QTextBlock changed = block;
  changed.setLineCount(layout->lineCount());
}

}  // namespace tagwright
