#pragma once
// The layout of the tester's command box. It is the plain-text layout with
// one change: an edit inside one line lays out that line only. The plain
// layout, when the line it holds as the widest gets shorter (a Backspace in
// a line just typed), measures every line of the text again, which with
// megabytes loaded takes longer than typing may.
#include <QPlainTextDocumentLayout>

class QWidget;

namespace tagwright {

class CommandTextLayout : public QPlainTextDocumentLayout {
  Q_OBJECT
 public:
  // view: the widget the text is drawn in; its width is the line width.
  CommandTextLayout(QTextDocument* document, QWidget* view);

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override;

 private:
  void LayOutBlock(const QTextBlock& block);

  QWidget* view_;
  int blockCount_ = -1;  // as the plain layout last saw it
};

}  // namespace tagwright
