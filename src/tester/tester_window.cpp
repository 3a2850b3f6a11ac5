/*
 * Edits one command text in a box and lets builder dialogs, the clipboard, files and a repeated
 * send work on it. The box is what the user sees, while values_.commandText holds the same text as
 * bytes: TakeCommandText() carries the box into the bytes, and ShowCommandText() puts bytes into
 * the box. Typing reaches the bytes through the textChanged handler, which showing_ silences while
 * the code itself fills or repairs the box. Saving and sending take the text first, and the send
 * count passes through exchange_, whose Take() can refuse it.
 */
#include "tester/tester_window.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <utility>

#include "port/printer_port.h"
#include "tester/bitmap_text_builder.h"
#include "tester/block_draw_builder.h"
#include "ui/builder_widgets.h"
#include "tester/character_set_window.h"
#include "tester/convert_unit_window.h"
#include "tester/label_setting_builder.h"
#include "tester/core/multi_send.h"
#include "tester/printing_copies_builder.h"
#include "tester/printing_setting_builder.h"
#include "tester/tester_text.h"
#include "tester/vector_text_builder.h"
#include "ui/services.h"
#include "ui/widgets.h"

#include "tester/barcode_1d_builder.h"
#include "tester/barcode_2d_builder.h"
#include "tester/box_text_source.h"
#include "tester/two_byte_codepage_window.h"

namespace tagwright {

namespace {

// Reads the file up to, not including, its first zero byte. Reading stops
// there, so a device or endless file that yields a zero ends the read too.
bool ReadUpToZero(QFile& file, std::string& out) {
  out.clear();
  char chunk[65536];
  for (;;) {
    const qint64 n = file.read(chunk, sizeof chunk);
    // A failed read can leave earlier chunks in out, so the caller must not use the text after
    // false; Load() returns before showing it.
    if (n < 0) return false;
    if (n == 0) return true;
    // A zero at file offset 70000 is found at i = 4464 of the second chunk if the first one was
    // full: 65536 + 4464 gives a text of 70000 bytes, and the rest of the chunk is dropped.
    for (qint64 i = 0; i < n; ++i) {
      if (chunk[i] == '\0') {
        out.append(chunk, static_cast<size_t>(i));
        return true;
      }
    }
    out.append(chunk, static_cast<size_t>(n));
  }
}

// Only plain files are saved and loaded: opening a pipe or a terminal
// would wait for the other side without end.
bool IsPlainFileOrNew(const QString& name) {
  const QFileInfo info(name);
  // A name that does not exist yet passes because Save() will create it. Load() needs an existing
  // file and so tests isFile() by itself.
  return !info.exists() || info.isFile();
}

}  // namespace

TesterWindow::TesterWindow(PrinterPort& port, QWidget* parent, TesterOpeners openers)
    : QDialog(parent), port_(port), openers_(std::move(openers)) {
  setWindowTitle(QStringLiteral("KAVO Tester"));

  auto* commandBox = new QGroupBox(QStringLiteral("KAVO Command"), this);
  edit_ = new QPlainTextEdit(commandBox);
  // The Tab key leaves the box instead of typing a tab, so that the keyboard can reach the buttons
  // through the tab order set below.
  edit_->setTabChangesFocus(true);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setMinimumSize(420, 360);
  ui::NameControl(edit_, commandBox->title());
  auto* commandLayout = new QVBoxLayout(commandBox);
  commandLayout->addWidget(edit_);

  std::vector<QPushButton*> b;
  // A doubled ampersand shows as a single one; alone it would turn the next character into a
  // shortcut key.
  QGroupBox* printing = NewButtonBox(this, QStringLiteral("Printing Setting"), {"Speed && Density && Direction"}, 1, b);
  QGroupBox* paper = NewButtonBox(this, QStringLiteral("Paper Setting"), {"Margin && Width && Length"}, 1, b);
  QGroupBox* module =
      NewButtonBox(this, QStringLiteral("Printing Module"), {"Line && Box", "1D Barcode", "2D Barcode", "Copies", "Bitmap Text", "Vector Text", "Character Set"}, 2, b);
  QGroupBox* editing = NewButtonBox(this, QStringLiteral("KAVO Command Edit"), {"Cut", "Copy", "Paste", "Clean"}, 2, b);
  QGroupBox* status = NewButtonBox(this, QStringLiteral("Printer Status"), {"Check Printer Status"}, 1, b);
  QGroupBox* codes = NewButtonBox(this, QStringLiteral("2Byte Code"), {"Print Codes"}, 1, b);
  QGroupBox* rfid =
      NewButtonBox(this, QStringLiteral("RFID Write and Read"), {"Write", "Read", "Password", "Security", "Kill"}, 3, b);
  for (QPushButton* button : b) button->setAutoDefault(false);
  // These names are positions in b, so they must follow the order of the boxes and captions above.
  // CHECK_STATUS is 13, for example, because 1 + 1 + 7 + 4 buttons come before it. A button added
  // to an earlier box needs its name at the same place here, or the later connections go to the
  // wrong buttons.
  enum {
    SPEED, MARGIN, LINE_BOX, BARCODE_1D, BARCODE_2D, COPIES, BITMAP_TEXT, VECTOR_TEXT, CHARACTER_SET,
    CUT, COPY, PASTE, CLEAN, CHECK_STATUS, PRINT_CODES, RFID_WRITE, RFID_READ, RFID_PASSWORD, RFID_SECURITY, RFID_KILL
  };

  auto* multiSend = NewButton(this, QStringLiteral("Multi Send"));
  ui::SpinEdit* count = NewSpin(this, 0, 10000, SpinText::DigitsOnly);
  ui::NameControl(count, QStringLiteral("Send count"));
  count->setMinimumWidth(80);
  counter_ = new QLabel(this);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  counter_->setMinimumWidth(60);
  counter_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ui::NameControl(counter_, QStringLiteral("Sent counter"));
  auto* load = NewButton(this, QStringLiteral("Load"));
  auto* save = NewButton(this, QStringLiteral("Save"));
  auto* convert = NewButton(this, QStringLiteral("Convert"));
  auto* preview = NewButton(this, QStringLiteral("Preview"));
  auto* close = NewButton(this, QStringLiteral("Close"));
  // Enter in the count field must not close the window and lose the text.
  for (QPushButton* p : {multiSend, load, save, convert, preview, close}) p->setAutoDefault(false);

  auto* right = new QVBoxLayout;
  for (QGroupBox* g : {printing, paper, module, editing, status, codes, rfid}) right->addWidget(g);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(commandBox, 1);
  top->addLayout(right);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(multiSend);
  bottom->addWidget(count);
  bottom->addWidget(counter_);
  bottom->addStretch(1);
  for (QPushButton* p : {load, save, convert, preview, close}) bottom->addWidget(p);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);

  std::vector<QWidget*> order{edit_};
  order.insert(order.end(), b.begin(), b.end());
  order.insert(order.end(), {multiSend, count, load, save, convert, preview, close});
  ChainTabOrder(order);

  // The limits repeat those of the spin field; change both together.
  exchange_.Int(count, &values_.sendCount, 0, 10000);

  // The repair runs before the text is taken, so that the stored bytes match what the box shows
  // afterwards. Changes made under showing_ are skipped, because the code making them sets or
  // takes the bytes itself.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_) return;
    KeepEightBitText();
    TakeCommandText();
  });
  connect(b[SPEED], &QPushButton::clicked, this, &TesterWindow::RunBuilder<PrintingSettingBuilder>);
  connect(b[MARGIN], &QPushButton::clicked, this, &TesterWindow::RunBuilder<LabelSettingBuilder>);
  connect(b[LINE_BOX], &QPushButton::clicked, this, &TesterWindow::RunBuilder<BlockDrawBuilder>);
  connect(b[BARCODE_1D], &QPushButton::clicked, this, &TesterWindow::RunBuilder<Barcode1DBuilder>);
  connect(b[BARCODE_2D], &QPushButton::clicked, this, &TesterWindow::RunBuilder<Barcode2DBuilder>);
  connect(b[COPIES], &QPushButton::clicked, this, &TesterWindow::RunBuilder<PrintingCopiesBuilder>);
  connect(b[BITMAP_TEXT], &QPushButton::clicked, this, &TesterWindow::RunBuilder<BitmapTextBuilder>);
  connect(b[VECTOR_TEXT], &QPushButton::clicked, this, &TesterWindow::RunBuilder<VectorTextBuilder>);
  connect(b[CHARACTER_SET], &QPushButton::clicked, this, &TesterWindow::OpenCharacterSet);
  connect(b[CUT], &QPushButton::clicked, this, &TesterWindow::Cut);
  connect(b[COPY], &QPushButton::clicked, this, &TesterWindow::Copy);
  connect(b[PASTE], &QPushButton::clicked, this, &TesterWindow::Paste);
  connect(b[CLEAN], &QPushButton::clicked, this, &TesterWindow::Clean);
  connect(b[CHECK_STATUS], &QPushButton::clicked, this, &TesterWindow::OpenPrinterStatus);
  connect(b[PRINT_CODES], &QPushButton::clicked, this, &TesterWindow::OpenTwoByteCodes);
  // The order must match RFID_WRITE to RFID_KILL, since the loop pairs both by offset: i = 2 joins
  // RFID_PASSWORD to rfidPassword. The array is gone after the constructor, but the lambdas keep
  // its elements, which point into the member openers_ and stay valid as long as the window.
  const TesterOpeners::BuilderRunner* rfidRunners[] = {&openers_.rfidWrite, &openers_.rfidRead,
                                                        &openers_.rfidPassword, &openers_.rfidSecurity,
                                                        &openers_.rfidKill};
  for (int i = 0; i < 5; ++i) {
    const TesterOpeners::BuilderRunner* runner = rfidRunners[i];
    connect(b[RFID_WRITE + i], &QPushButton::clicked, this, [this, runner] { RunBuilder(*runner); });
  }
  connect(multiSend, &QPushButton::clicked, this, &TesterWindow::MultiSendText);
  connect(load, &QPushButton::clicked, this, &TesterWindow::Load);
  connect(save, &QPushButton::clicked, this, &TesterWindow::Save);
  connect(convert, &QPushButton::clicked, this, [this] { ShowConvertUnitWindow(this); });
  connect(preview, &QPushButton::clicked, this, &TesterWindow::OpenPreview);
  connect(close, &QPushButton::clicked, this, &TesterWindow::CloseWindow);
  textSource_ = new BoxTextSource(edit_, this);

  // The first values go into the controls only after the count is bound and the label exists.
  exchange_.Show();
  ShowCounter();
  edit_->setFocus();
}

// The template can stay in this source file because its instantiations are the ones named in the
// constructor's connections. Each press gets a fresh loop, which is handed this window as the host
// of the text.
template <class Builder>
void TesterWindow::RunBuilder() {
  BuilderLoop loop(*this);
  loop.RunNew<Builder>(port_, this);
}

// An empty runner is tested here because calling an empty std::function would throw.
void TesterWindow::RunBuilder(const TesterOpeners::BuilderRunner& runner) {
  if (!runner) return;
  BuilderLoop loop(*this);
  runner(loop, this);
}

void TesterWindow::OpenPrinterStatus() {
  if (openers_.printerStatus) openers_.printerStatus(this);
}

// Modeless beside the tester, and raised when it is open already.
void TesterWindow::OpenPreview() {
  // preview_ is a QPointer, so it turns null when the preview is destroyed and the next press
  // makes a new one. A preview that was merely hidden is shown again with its state. Without an
  // opener, or when the opener returns null, nothing happens.
  if (!preview_ && openers_.preview) preview_ = openers_.preview(this, *textSource_);
  if (!preview_) return;
  preview_->show();
  preview_->raise();
  preview_->activateWindow();
}

void TesterWindow::OpenCharacterSet() {
  CharacterSetWindow window(port_, this);
  ui::Modal().Run(window);
}

void TesterWindow::OpenTwoByteCodes() {
  TwoByteCodepageWindow window(port_, this);
  ui::Modal().Run(window);
}

// The raw text is used because toPlainText() would turn a no-break space, U+00A0, into an ordinary
// space and so change a byte of the command.
std::string TesterWindow::TakeCommandText() {
  values_.commandText = BoxToCommandText(edit_->document()->toRawText());
  return values_.commandText;
}

// The stored bytes come straight from the argument and are not read back from the box. The cursor
// goes to the end, so the last line of a long text is in view and typing continues there.
void TesterWindow::ShowCommandText(const std::string& text) {
  showing_ = true;
  edit_->setPlainText(CommandTextToBox(text));
  showing_ = false;
  values_.commandText = text;
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

// What the user types or drops must stay what the text holds: characters
// that 8 bits cannot hold become '?' in the box too, and a line separator
// becomes a line break.
void TesterWindow::KeepEightBitText() {
  const QString raw = edit_->document()->toRawText();
  QTextCursor fix(edit_->document());
  bool editing = false;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    // The paragraph separator is how the raw text marks a line break, so it has to pass although
    // it is above 0xFF, as do the two symbols for a lone CR and LF.
    if (c.unicode() <= 0xFF || c == QChar::ParagraphSeparator || c == QChar(LONE_CR_SYMBOL) ||
        c == QChar(LONE_LF_SYMBOL))
      continue;
    if (!editing) {
      showing_ = true;
      // Joining the previous edit block makes one undo step take back the user's input together
      // with its repair. The block is opened at the first character that needs it, so clean input
      // leaves the undo history alone.
      fix.joinPreviousEditBlock();
      editing = true;
    }
    fix.setPosition(static_cast<int>(i));
    fix.setPosition(static_cast<int>(i) + 1, QTextCursor::KeepAnchor);
    if (c == QChar::LineSeparator)
      fix.insertBlock();
    else
      fix.insertText(QStringLiteral("?"));
  }
  if (editing) {
    // Ending the block is what reports the change, so showing_ may be cleared only after it;
    // otherwise the textChanged handler would run again from inside itself.
    fix.endEditBlock();
    showing_ = false;
  }
}

// Without a selection the clipboard keeps its content. The selected text has Unicode paragraph
// separators for its line breaks, hence the conversion before it leaves the box.
void TesterWindow::Cut() {
  QTextCursor cursor = edit_->textCursor();
  if (cursor.hasSelection()) {
    ui::Clipboard().SetText(BoxToClipboard(cursor.selectedText()));
    cursor.removeSelectedText();
  }
  TakeCommandText();
}

void TesterWindow::Copy() {
  const QTextCursor cursor = edit_->textCursor();
  if (cursor.hasSelection()) ui::Clipboard().SetText(BoxToClipboard(cursor.selectedText()));
  TakeCommandText();
}

void TesterWindow::Paste() {
  const QString text = ClipboardToBox(ui::Clipboard().Text());
  // The inserted text replaces a selection. Inserting an empty text would still delete the
  // selection, so an empty clipboard is left out here.
  if (!text.isEmpty()) edit_->textCursor().insertText(text);
  TakeCommandText();
}

void TesterWindow::Clean() { ShowCommandText(std::string()); }

void TesterWindow::ShowCounter() {
  counter_->setText(ui::FromBytes(values_.sentCounter));
  // A send runs inside the click handler, before control returns to the event loop, so the label
  // has to be painted at once for the count to be seen moving.
  counter_->repaint();
}

void TesterWindow::MultiSendText() {
  TakeCommandText();
  // A count the field refuses sends nothing: the refused value is kept as
  // typed and could otherwise start a send that cannot be stopped.
  if (!exchange_.Take()) return;
  // A count of 0 is accepted by the field but sends nothing and leaves the counter as it was.
  if (values_.sendCount <= 0) return;
  ui::WaitCursor busy;
  const MultiSendResult r = MultiSend(port_, values_.commandText, values_.sendCount, [this](int completed) {
    values_.sentCounter = std::to_string(completed);
    ShowCounter();
  });
  // After a failure the counter is emptied, so a partial count does not stay on show as if the
  // send had finished.
  if (r.failed) {
    values_.sentCounter.clear();
    ShowCounter();
  }
}

void TesterWindow::Save() {
  const std::optional<QString> name = ui::Files().GetSaveFileName(this, SAVE_NAME, SAVE_FILTER);
  if (!name) {
    ui::ShowWarning(this, QStringLiteral("Don't select save file"));
    return;
  }
  // The text is taken after the file dialog has closed and before the file is opened.
  const std::string text = TakeCommandText();
  QFile file(*name);
  // The test for a plain file must stand first, since the open truncates and could wait on a pipe.
  if (!IsPlainFileOrNew(*name) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ui::ShowWarning(this, QStringLiteral("Cannot create the file \"%1\".").arg(*name));
    return;
  }
  const qint64 written = file.write(text.data(), static_cast<qint64>(text.size()));
  const bool flushed = file.flush();
  file.close();
  // Writing is buffered, so a full disk may show up only in flush() or close(). The written
  // length, the flush result and the error left after closing are therefore checked together.
  if (written != static_cast<qint64>(text.size()) || !flushed || file.error() != QFileDevice::NoError)
    ui::ShowWarning(this, QStringLiteral("Cannot write the file \"%1\".").arg(*name));
}

void TesterWindow::Load() {
  // The box is emptied before the dialog opens, so a cancelled or failed load leaves an empty
  // text.
  ShowCommandText(std::string());
  const std::optional<QString> name = ui::Files().GetOpenFileName(this, QString(), LOAD_FILTER);
  if (!name) {
    ui::ShowWarning(this, QStringLiteral("Don't select load file"));
    return;
  }
  QFile file(*name);
  if (!QFileInfo(*name).isFile() || !file.open(QIODevice::ReadOnly)) {
    ui::ShowWarning(this, QStringLiteral("Cannot open the file \"%1\".").arg(*name));
    return;
  }
  std::string text;
  if (!ReadUpToZero(file, text)) {
    ui::ShowWarning(this, QStringLiteral("Cannot read the file \"%1\".").arg(*name));
    return;
  }
  ShowCommandText(text);
}

// A send count that the exchange refuses keeps the window open.
void TesterWindow::CloseWindow() {
  TakeCommandText();
  if (!exchange_.Take()) return;
  accept();
}

}  // namespace tagwright
