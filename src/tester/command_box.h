#pragma once
// The tester's command box: a plain text edit whose long lines are held as
// several blocks (see ContinuesLine), edited as the one line the user sees.
// Enter always breaks the line; Backspace and Delete across the seam of a
// continued line remove the character beyond it; the clipboard gets no line
// break for the seam, and what is pasted or dropped goes in as the Paste
// button puts it.
#include <QPlainTextEdit>
#include <QTextCursor>

namespace tagwright {

class CommandBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CommandBox(QWidget* parent = nullptr);

  // Puts box text ("\n" between lines) in place of the selection, as the
  // user would paste it.
  void InsertText(const QString& text);

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Runs an event that may remove the selection (a drop that moves it, the
  // context menu's Cut and Delete) so that the block the selection started
  // in keeps its format, as RemoveSelection does.
  template <class Handler>
  bool KeepingTheSelectionsBlock(Handler&& handle);
  bool MayNeedMending(const QKeyEvent* event) const;
  void BreakLine(QTextCursor& cursor);
  bool DeleteAcrossSeam(const QTextCursor& cursor, bool backward);
  bool StepAcrossSeam(bool backward, bool select);

  bool commandAdded_ = false;  // an edit (no undo or redo) since the flag was cleared
};

}  // namespace tagwright
