#include "tester/command_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "tester/tester_text.h"

namespace tagwright {

CommandBox::CommandBox(QWidget* parent) : QPlainTextEdit(parent) {}

template <class Handler>
bool CommandBox::KeepingTheSelectionsBlock(Handler&& handle) {
  const QTextCursor selection = textCursor();
  if (!selection.hasSelection() || isReadOnly()) return handle();
  QTextCursor start(document());
  start.setPosition(selection.selectionStart());
  start.setKeepPositionOnInsert(true);
  const QTextBlockFormat format = start.blockFormat();
  QTextDocument* before = document();
  const QMetaObject::Connection watch =
      connect(before, &QTextDocument::undoCommandAdded, this, [this] { commandAdded_ = true; });
  commandAdded_ = false;
  const bool result = handle();
  disconnect(watch);
  if (document() == before && commandAdded_ && start.blockFormat() != format) {
    start.joinPreviousEditBlock();
    start.setBlockFormat(format);
    start.endEditBlock();
  }
  return result;
}

bool CommandBox::event(QEvent* event) {
  if (event->type() == QEvent::ContextMenu)
    return KeepingTheSelectionsBlock([&] { return QPlainTextEdit::event(event); });
  return QPlainTextEdit::event(event);
}

bool CommandBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ContextMenu || event->type() == QEvent::Drop)
    return KeepingTheSelectionsBlock([&] { return QPlainTextEdit::viewportEvent(event); });
  return QPlainTextEdit::viewportEvent(event);
}

void CommandBox::InsertText(const QString& text) {
  QTextCursor cursor = textCursor();
  InsertBoxText(cursor, text);
  setTextCursor(cursor);
  ensureCursorVisible();
}

// A key that may leave a block to be mended (cut again, joined, a line
// separator made a break) is carried out here as an edit of its own, so
// that the mending, which joins the last edit, is undone with it. Other keys
// go the usual way, so that typing in short lines is undone word by word.
bool CommandBox::MayNeedMending(const QKeyEvent* event) const {
  const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
  const bool del = event->matches(QKeySequence::Delete);
  const bool printable = !event->text().isEmpty() && event->text()[0].isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const bool wide = event->matches(QKeySequence::Cut) || event->matches(QKeySequence::DeleteStartOfWord) ||
                    event->matches(QKeySequence::DeleteEndOfWord) ||
                    event->matches(QKeySequence::InsertParagraphSeparator) ||
                    event->matches(QKeySequence::InsertLineSeparator);
  if (wide) return true;
  if (!(backspace || del || printable)) return false;
  const QTextCursor cursor = textCursor();
  const QTextBlock block = cursor.block();
  const bool inLongLine = ContinuesLine(block) || (block.next().isValid() && ContinuesLine(block.next()));
  return inLongLine || cursor.hasSelection() || (backspace && cursor.atBlockStart()) || (del && cursor.atBlockEnd()) ||
         block.length() - 1 + event->text().size() > MAX_BLOCK_CHARACTERS;
}

void CommandBox::keyPressEvent(QKeyEvent* event) {
  bool done = false;
  if (!isReadOnly() && MayNeedMending(event)) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    done = true;
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
      BreakLine(cursor);
    } else if (event->matches(QKeySequence::Cut)) {
      if (cursor.hasSelection()) QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
      RemoveSelection(cursor);
    } else if (event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord)) {
      if (!cursor.hasSelection())
        cursor.movePosition(
            event->matches(QKeySequence::DeleteStartOfWord) ? QTextCursor::PreviousWord : QTextCursor::NextWord,
            QTextCursor::KeepAnchor);
      RemoveSelection(cursor);
    } else if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Delete)) {
      const bool backward = event->key() == Qt::Key_Backspace;
      if (cursor.hasSelection())
        RemoveSelection(cursor);
      else if (!DeleteAcrossSeam(cursor, backward))
        backward ? cursor.deletePreviousChar() : cursor.deleteChar();
    } else {
      RemoveSelection(cursor);
      cursor.insertText(event->text());
    }
    cursor.endEditBlock();
    // The box's own cursor has moved with the edit; setting it again would
    // repaint more than the edit did.
    const QTextCursor own = textCursor();
    if (own.position() != cursor.position() || own.anchor() != cursor.anchor()) setTextCursor(cursor);
  } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
    done = StepAcrossSeam(true, false);
  } else if (event->matches(QKeySequence::MoveToNextChar)) {
    done = StepAcrossSeam(false, false);
  } else if (event->matches(QKeySequence::SelectPreviousChar)) {
    done = StepAcrossSeam(true, true);
  } else if (event->matches(QKeySequence::SelectNextChar)) {
    done = StepAcrossSeam(false, true);
  }
  if (!done) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  ensureCursorVisible();
}

// A new block takes the format of the block it is made from, which would
// make it go on with the line: the break is put in as a line's own. At the
// seam of a continued line the seam itself becomes the break.
void CommandBox::BreakLine(QTextCursor& cursor) {
  if (!cursor.hasSelection() && cursor.atBlockStart() && ContinuesLine(cursor.block())) {
    cursor.setBlockFormat(LineStartFormat(cursor.blockFormat()));
    viewport()->update();  // the mark of the block before goes
    return;
  }
  RemoveSelection(cursor);
  cursor.insertBlock(LineStartFormat(cursor.blockFormat()));
}

// At the seam the character beyond it goes, not the seam (which holds no
// bytes and which the user does not see as a break).
bool CommandBox::DeleteAcrossSeam(const QTextCursor& cursor, bool backward) {
  if (cursor.hasSelection()) return false;
  QTextCursor at(document());
  if (backward) {
    if (!cursor.atBlockStart() || !ContinuesLine(cursor.block())) return false;
    at.setPosition(cursor.position() - 1);
    while (at.position() > 0 && at.atBlockStart() && ContinuesLine(at.block())) at.setPosition(at.position() - 1);
    at.deletePreviousChar();
  } else {
    QTextBlock next = cursor.block().next();
    if (!cursor.atBlockEnd() || !next.isValid() || !ContinuesLine(next)) return false;
    while (next.length() == 1 && next.next().isValid() && ContinuesLine(next.next())) next = next.next();
    at.setPosition(next.position());
    at.deleteChar();
  }
  return true;
}

// The arrows pass the seam as they pass any place between two characters.
bool CommandBox::StepAcrossSeam(bool backward, bool select) {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection() && !select) return false;
  const QTextCursor::MoveMode mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
  if (backward) {
    if (!cursor.atBlockStart() || !ContinuesLine(cursor.block())) return false;
    cursor.setPosition(cursor.position() - 1, mode);
    cursor.movePosition(QTextCursor::PreviousCharacter, mode);
  } else {
    const QTextBlock next = cursor.block().next();
    if (!cursor.atBlockEnd() || !next.isValid() || !ContinuesLine(next)) return false;
    cursor.setPosition(next.position(), mode);
    cursor.movePosition(QTextCursor::NextCharacter, mode);
  }
  setTextCursor(cursor);
  return true;
}

QMimeData* CommandBox::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(SelectionToClipboard(textCursor()));
  return data;
}

bool CommandBox::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void CommandBox::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  InsertText(ClipboardToBox(source->text()));
}

// A small hook at the end of a block whose line goes on in the next one.
void CommandBox::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1));
  const QPointF offset = contentOffset();
  const int bottom = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(offset);
    if (box.top() > bottom) break;
    const QTextBlock next = block.next();
    if (!block.isVisible() || !next.isValid() || !ContinuesLine(next)) continue;
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) continue;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const QRectF line = last.naturalTextRect().translated(box.topLeft());
    const qreal size = std::max<qreal>(3, line.height() / 4);
    const qreal x = std::min(line.right() + 2, viewport()->width() - 2 * size - 1);
    const qreal y = line.center().y();
    // An arrow that turns down and back: the line goes on below.
    painter.drawLine(QPointF(x, y - size), QPointF(x + 2 * size, y - size));
    painter.drawLine(QPointF(x + 2 * size, y - size), QPointF(x + 2 * size, y + size));
    painter.drawLine(QPointF(x + 2 * size, y + size), QPointF(x + size, y + size));
    painter.drawLine(QPointF(x + size, y + size), QPointF(x + 1.5 * size, y + size / 2));
    painter.drawLine(QPointF(x + size, y + size), QPointF(x + 1.5 * size, y + 1.5 * size));
  }
}

}  // namespace tagwright
