#include "tester/tester_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/command_file.h"
#include "platform/whole_file_save.h"
#include "port/printer_port.h"
#include "tester/barcode_1d_builder.h"
#include "tester/barcode_2d_builder.h"
#include "tester/bitmap_text_builder.h"
#include "tester/block_draw_builder.h"
#include "tester/box_text_source.h"
#include "tester/character_set_window.h"
#include "tester/command_box.h"
#include "tester/command_text_cache.h"
#include "tester/command_text_layout.h"
#include "tester/convert_unit_window.h"
#include "tester/core/multi_send.h"
#include "tester/label_setting_builder.h"
#include "tester/printing_copies_builder.h"
#include "tester/printing_setting_builder.h"
#include "tester/tester_text.h"
#include "tester/two_byte_codepage_window.h"
#include "tester/vector_text_builder.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/stored_settings.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {

QString TooLargeText(const QString& name, qint64 size) {
  return QStringLiteral(
             "The file \"%1\" is too large to load: it holds %2 bytes, and the tester loads up to "
             "16 MB (%3 bytes).")
      .arg(name, size > TesterWindow::MAX_LOAD_BYTES ? QString::number(size)
                                                     : QStringLiteral("more than %1").arg(TesterWindow::MAX_LOAD_BYTES))
      .arg(TesterWindow::MAX_LOAD_BYTES);
}

QString FromUnits(std::u16string_view units) {
  return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

QString ItemText(const CodePage& page) {
  return QString::fromUtf8(page.item.data(), static_cast<qsizetype>(page.item.size()));
}

// The first line of a text, cut short for a message.
QString FirstLine(std::u16string_view text) {
  const size_t end = std::min(text.find_first_of(u"\r\n"), size_t{80});
  QString line = FromUnits(text.substr(0, end));
  if (end < text.size() && text[end] != u'\r' && text[end] != u'\n') line += QStringLiteral("...");
  return line;
}

}  // namespace

TesterWindow::TesterWindow(PrinterPort& port, QWidget* parent, TesterOpeners openers)
    : QDialog(parent), port_(port), openers_(std::move(openers)) {
  setWindowTitle(QStringLiteral("KAVO Tester"));

  auto* commandBox = new QGroupBox(QStringLiteral("KAVO Command"), this);
  edit_ = new CommandBox(commandBox);
  auto* document = new QTextDocument(edit_);
  document->setDocumentLayout(new CommandTextLayout(document, edit_->viewport()));
  edit_->setDocument(document);
  edit_->setTabChangesFocus(true);
  // Always there, so that loading a long text does not narrow the box and
  // lay out every line again.
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Long lines wrap at any character: looking for word boundaries in a line
  // of a megabyte costs time in the square of its length.
  edit_->setWordWrapMode(QTextOption::WrapAnywhere);
  edit_->setMinimumSize(420, 360);
  ui::NameControl(edit_, commandBox->title());
  auto* commandLayout = new QVBoxLayout(commandBox);
  commandLayout->addWidget(edit_);

  // The code page of the text: what the box's characters are written as.
  codePageList_ = new QComboBox(commandBox);
  for (const CodePage* page : TextCodePages()) codePageList_->addItem(ItemText(*page));
  auto* codePageCaption = new QLabel(QStringLiteral("Code &Page"), commandBox);
  codePageCaption->setBuddy(codePageList_);
  ui::NameControl(codePageList_, QStringLiteral("Code Page"));
  auto* codePageRow = new QHBoxLayout;
  codePageRow->addWidget(codePageCaption);
  codePageRow->addWidget(codePageList_, 1);
  commandLayout->addLayout(codePageRow);
  const CodePage* stored = FindTextCodePage(ui::StoredValue(CODE_PAGE_KEY).toString().toStdString());
  codec_ = &TextCodec::Of(stored ? *stored : DefaultTextCodePage());
  codePageList_->setCurrentText(ItemText(codec_->Page()));
  // First to hear of each change of the box.
  bytes_ = new CommandTextCache(document, *codec_, UNENCODABLE_STAND_IN, this);

  std::vector<QPushButton*> b;
  QGroupBox* printing =
      ui::NewButtonBox(this, QStringLiteral("Printing Setting"), {"Speed && Density && Direction"}, 1, b);
  QGroupBox* paper = ui::NewButtonBox(this, QStringLiteral("Paper Setting"), {"Margin && Width && Length"}, 1, b);
  QGroupBox* module = ui::NewButtonBox(
      this, QStringLiteral("Printing Module"),
      {"Line && Box", "1D Barcode", "2D Barcode", "Copies", "Bitmap Text", "Vector Text", "Character Set"}, 2, b);
  QGroupBox* editing =
      ui::NewButtonBox(this, QStringLiteral("KAVO Command Edit"), {"Cut", "Copy", "Paste", "Clean"}, 2, b);
  QGroupBox* status = ui::NewButtonBox(this, QStringLiteral("Printer Status"), {"Check Printer Status"}, 1, b);
  QGroupBox* codes = ui::NewButtonBox(this, QStringLiteral("2Byte Code"), {"Print Codes"}, 1, b);
  QGroupBox* rfid = ui::NewButtonBox(this, QStringLiteral("RFID Write and Read"),
                                     {"Write", "Read", "Password", "Security", "Kill"}, 3, b);
  for (QPushButton* button : b) button->setAutoDefault(false);
  enum {
    SPEED,
    MARGIN,
    LINE_BOX,
    BARCODE_1D,
    BARCODE_2D,
    COPIES,
    BITMAP_TEXT,
    VECTOR_TEXT,
    CHARACTER_SET,
    CUT,
    COPY,
    PASTE,
    CLEAN,
    CHECK_STATUS,
    PRINT_CODES,
    RFID_WRITE,
    RFID_READ,
    RFID_PASSWORD,
    RFID_SECURITY,
    RFID_KILL
  };

  auto* multiSend = ui::NewButton(this, QStringLiteral("Multi Send"));
  ui::SpinEdit* count = ui::NewSpin(this, 0, MAX_SEND_COUNT, ui::SpinText::DigitsOnly);
  ui::NameControl(count, QStringLiteral("Send count"));
  count->setMinimumWidth(80);
  counter_ = new ui::ValueLabel(QStringLiteral("Sent counter"), this);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  counter_->setMinimumWidth(60);
  counter_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* load = ui::NewButton(this, QStringLiteral("Load"));
  auto* save = ui::NewButton(this, QStringLiteral("Save"));
  auto* convert = ui::NewButton(this, QStringLiteral("Convert"));
  auto* preview = ui::NewButton(this, QStringLiteral("Preview"));
  auto* close = ui::NewButton(this, QStringLiteral("Close"));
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
  auto* layout = new QVBoxLayout(ui::ScrollingContent(this));
  layout->addLayout(top);
  layout->addLayout(bottom);

  std::vector<QWidget*> order{edit_, codePageList_};
  order.insert(order.end(), b.begin(), b.end());
  order.insert(order.end(), {multiSend, count, load, save, convert, preview, close});
  ui::ChainTabOrder(order);

  exchange_.Int(count, &values_.sendCount, 0, MAX_SEND_COUNT);

  connect(edit_->document(), &QTextDocument::contentsChange, this, &TesterWindow::NoteChange);
  connect(edit_->document(), &QTextDocument::undoCommandAdded, this, [this] { commandAdded_ = true; });
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    if (!showing_) KeepLineBreaks();
  });
  connect(codePageList_, &QComboBox::currentIndexChanged, this, &TesterWindow::ChooseCodePage);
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
  const TesterOpeners::BuilderRunner* rfidRunners[] = {&openers_.rfidWrite, &openers_.rfidRead, &openers_.rfidPassword,
                                                       &openers_.rfidSecurity, &openers_.rfidKill};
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
  textSource_ = new BoxTextSource(edit_, *bytes_, this);

  exchange_.Show();
  ShowCounter();
  MarkClean();
  edit_->setFocus();
}

bool TesterWindow::HasUnsavedChanges() const {
  if (!edit_->document()->isModified()) return false;
  // Text the code page cannot write is never what was saved.
  if (FirstUnencodable()) return true;
  const std::string& text = CommandText();
  return text.size() != cleanSize_ || std::hash<std::string_view>{}(text) != cleanHash_;
}

void TesterWindow::MarkClean() {
  const std::string& text = CommandText();
  cleanSize_ = text.size();
  cleanHash_ = std::hash<std::string_view>{}(text);
  edit_->document()->setModified(false);
}

bool TesterWindow::MayClose() {
  if (!HasUnsavedChanges()) return true;
  switch (ui::Messages().Show(this,
                              QStringLiteral("The command text has changes that are not saved.\n\n"
                                             "Save them before the tester closes?"),
                              windowTitle(), ui::MessageIcon::Question, ui::MessageButtons::SaveDiscardCancel)) {
    case ui::RESULT_SAVE: return Save();
    case ui::RESULT_DISCARD: return true;
    default: return false;
  }
}

void TesterWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && HasUnsavedChanges()) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TesterWindow::closeEvent(QCloseEvent* event) {
  if (!closing_ && !MayClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

template <class Builder>
void TesterWindow::RunBuilder() {
  ui::BuilderLoop loop(*this);
  loop.RunNew<Builder>(port_, this);
}

void TesterWindow::RunBuilder(const TesterOpeners::BuilderRunner& runner) {
  if (!runner) return;
  ui::BuilderLoop loop(*this);
  runner(loop, this);
}

void TesterWindow::OpenPrinterStatus() {
  if (openers_.printerStatus) openers_.printerStatus(this);
}

// Modeless beside the tester, and raised when it is open already.
void TesterWindow::OpenPreview() {
  const bool fresh = !preview_;
  if (!preview_ && openers_.preview) preview_ = openers_.preview(this, *textSource_);
  if (!preview_) return;
  if (fresh) ui::PlaceBeside(preview_, this);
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

const std::string& TesterWindow::CommandText() const {
  const std::string& bytes = bytes_->Bytes();
  const std::optional<CommandTextCache::Missing> missing = bytes_->FirstUnencodable();
  if (!missing) return bytes;
  values_.commandText.assign(bytes, 0, missing->byteOffset);
  return values_.commandText;
}

std::optional<Unencodable> TesterWindow::FirstUnencodable() const {
  const std::optional<CommandTextCache::Missing> missing = bytes_->FirstUnencodable();
  if (!missing) return std::nullopt;
  return missing->character;
}

bool TesterWindow::EncodesOrWarns(const QString& outcome) {
  const std::optional<Unencodable> missing = FirstUnencodable();
  if (!missing) return true;
  const int line = ByteLineAt(*edit_->document(), static_cast<int>(missing->index));
  // The character is selected, so the user sees which one is meant.
  QTextCursor at(edit_->document());
  at.setPosition(static_cast<int>(missing->index));
  at.setPosition(static_cast<int>(missing->index) + (missing->character > 0xFFFF ? 2 : 1), QTextCursor::KeepAnchor);
  edit_->setTextCursor(at);
  ui::ShowWarning(this, QString::fromStdString(UnencodableMessage(codec_->Page(), missing->character, line)) +
                            QLatin1Char(' ') + outcome);
  return false;
}

void TesterWindow::ChooseCodePage(int index) {
  if (index < 0 || index >= static_cast<int>(TextCodePages().size())) return;
  const CodePage& page = *TextCodePages()[static_cast<size_t>(index)];
  if (&page == &codec_->Page()) return;
  codec_ = &TextCodec::Of(page);
  ui::StoreValue(CODE_PAGE_KEY, ItemText(page));
  // The characters stay; from now on they are written in the new table.
  bytes_->SetCodec(*codec_);
  edit_->setExtraSelections({});
  MarkUnencodable(0, edit_->document()->characterCount() - 1);
  emit textSource_->Changed();
}

const TesterWindow::Values& TesterWindow::GetValues() const {
  const std::string& text = CommandText();
  if (&text != &values_.commandText) values_.commandText = text;
  return values_;
}

std::string TesterWindow::TakeCommandText() { return CommandText(); }

void TesterWindow::ShowCommandText(const std::string& text) { ShowBytes(text); }

void TesterWindow::ShowBytes(std::string text) {
  showing_ = true;
  QTextDocument* document = edit_->document();
  edit_->clear();
  // Put in piece by piece, as one edit and without undo steps, so that a
  // long text is never held a second time in the box's wide characters.
  constexpr size_t PIECE = size_t{1} << 20;
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  cursor.setBlockFormat(LineStartFormat(cursor.blockFormat()));
  BoxTextWriter writer(cursor);
  std::u16string piece;
  for (size_t at = 0; at < text.size();) {
    piece.clear();
    size_t end = at + codec_->DecodePiece(std::string_view(text).substr(at), PIECE, piece);
    if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') {  // a CR LF pair stays in one piece
      piece += u'\n';
      ++end;
    }
    writer.Put(CharactersToBox(piece));
    at = end;
  }
  cursor.endEditBlock();
  document->setUndoRedoEnabled(true);
  showing_ = false;
  undoSteps_ = 0;
  commandAdded_ = false;
  edit_->setExtraSelections({});  // every byte is a character of the code page
  bytes_->Adopt(std::move(text));
  changedFrom_ = changedTo_ = -1;
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

void TesterWindow::ShowBox(const QString& boxText) {
  showing_ = true;
  edit_->clear();
  QTextDocument* document = edit_->document();
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  cursor.setBlockFormat(LineStartFormat(cursor.blockFormat()));
  BoxTextWriter(cursor).Put(boxText);
  cursor.endEditBlock();
  document->setUndoRedoEnabled(true);
  showing_ = false;
  undoSteps_ = 0;
  commandAdded_ = false;
  changedFrom_ = changedTo_ = -1;
  edit_->setExtraSelections({});
  MarkUnencodable(0, document->characterCount() - 1);
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

// A builder's lines go at the end as characters: the box may hold
// characters that the code page cannot write, and they stay as typed.
void TesterWindow::AppendCommandLines(const std::vector<std::string>& lines) {
  std::string bytes;
  ui::AppendCommandLines(bytes, lines);
  QTextDocument* document = edit_->document();
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  QString box = CommandTextToBox(bytes, *codec_);
  cursor.beginEditBlock();
  // A lone CR at the end and an LF that starts the lines are one line break.
  if (!box.isEmpty() && box[0] == QChar(LONE_LF_SYMBOL) && cursor.position() > 0 &&
      document->characterAt(cursor.position() - 1) == QChar(LONE_CR_SYMBOL)) {
    cursor.deletePreviousChar();
    box[0] = QLatin1Char('\n');
  }
  InsertBoxText(cursor, box);
  cursor.endEditBlock();
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

// A file that holds UTF-8 text is most likely from an editor of this
// system: the user chooses between its characters and its bytes.
void TesterWindow::ShowLoaded(const QString& name, std::string bytes) {
  if (!LooksLikeUtf8Text(bytes)) {
    ShowBytes(std::move(bytes));
    return;
  }
  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::u16string characters = Utf16OfUtf8(text).value_or(std::u16string());
  const QString page = ItemText(codec_->Page());
  const QString question = QStringLiteral(
                               "The file \"%1\" holds UTF-8 text, as an editor of this system writes it.\n\n"
                               "Its first line as UTF-8 text:\n%2\n\nIts first line as the bytes of %3:\n%4\n\n"
                               "Convert the text to the code page \"%3\"? (No keeps the file's bytes as they are.)")
                               .arg(name, FirstLine(characters), page, FirstLine(codec_->Decode(bytes)));
  if (ui::Messages().Show(this, question, ui::APPLICATION_NAME, ui::MessageIcon::Question, ui::MessageButtons::YesNo) ==
      ui::RESULT_YES) {
    ShowBox(CharactersToBox(characters));
  } else {
    ShowBytes(std::move(bytes));
  }
}

// Every edit of the box: the changed part awaits the check (the document
// must not be edited from inside this notification).
void TesterWindow::NoteChange(int position, int removed, int added) {
  if (showing_) return;
  if (changedFrom_ < 0) {
    changedFrom_ = position;
    changedTo_ = position + added;
    return;
  }
  // Earlier changes after this one move with it.
  if (changedTo_ > position) changedTo_ = std::max(position, changedTo_ - removed) + added;
  changedFrom_ = std::min(changedFrom_, position);
  changedTo_ = std::max(changedTo_, position + added);
}

// What the user types or drops must stay what the text holds: a line
// separator becomes a line break, a line grown too long goes on in another
// block, and characters the code page cannot write are marked. Only the part
// changed since the last check is read; the mending is part of the user's
// edit (one undo step).
void TesterWindow::KeepLineBreaks() {
  if (changedFrom_ < 0) return;
  QTextDocument* document = edit_->document();
  int end = std::min(changedTo_, document->characterCount() - 1);
  const int from = std::min(changedFrom_, end);
  changedFrom_ = changedTo_ = -1;
  // An undo or redo brings back a text that was mended already; mending it
  // again would throw the redo steps away. A new edit adds an undo step or
  // is merged into the last one; an undo or redo moves between them.
  const int steps = document->availableUndoSteps();
  const bool undoing = !commandAdded_ && steps != undoSteps_;
  commandAdded_ = false;
  if (undoing) {
    undoSteps_ = steps;
    MarkUnencodable(from, end);
    return;
  }
  QTextCursor fix(document);
  showing_ = true;
  bool editing = false;
  for (int i = from; i < end; ++i) {
    const QChar c = document->characterAt(i);
    if (c != QChar::LineSeparator) continue;
    if (!editing) {
      fix.joinPreviousEditBlock();
      editing = true;
    }
    fix.setPosition(i);
    fix.setPosition(i + 1, QTextCursor::KeepAnchor);
    fix.insertBlock(LineStartFormat(fix.blockFormat()));
  }
  end = TidyLongLines(fix, from, end);
  if (editing) fix.endEditBlock();
  showing_ = false;
  undoSteps_ = document->availableUndoSteps();
  commandAdded_ = false;
  MarkUnencodable(from, end);
}

void TesterWindow::MarkUnencodable(int from, int to) {
  QTextDocument* document = edit_->document();
  QList<QTextEdit::ExtraSelection> marks;
  // Marks of the changed part are made again, over all they covered.
  for (const QTextEdit::ExtraSelection& mark : edit_->extraSelections()) {
    if (!mark.cursor.hasSelection()) continue;
    if (mark.cursor.selectionEnd() >= from && mark.cursor.selectionStart() <= to) {
      from = std::min(from, mark.cursor.selectionStart());
      to = std::max(to, mark.cursor.selectionEnd());
      continue;
    }
    marks.append(mark);
  }
  QTextCharFormat marked;
  marked.setBackground(QColor(255, 205, 205));
  marked.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  marked.setUnderlineColor(Qt::red);
  marked.setToolTip(QStringLiteral("Not in the code page %1").arg(ItemText(codec_->Page())));
  std::string scratch;
  for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    const QString text = block.text();
    int runStart = -1;
    for (int k = 0; k <= text.size(); ++k) {
      const int at = block.position() + k;
      bool lacking = false;
      if (k < text.size() && at >= from && at < to) {
        scratch.clear();
        lacking = !IsBoxLineCharacter(text[k]) && !codec_->EncodeUnit(text[k].unicode(), scratch);
      }
      if (lacking && runStart < 0) runStart = at;
      if (!lacking && runStart >= 0) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document);
        mark.cursor.setPosition(runStart);
        mark.cursor.setPosition(at, QTextCursor::KeepAnchor);
        mark.format = marked;
        marks.append(mark);
        runStart = -1;
      }
    }
  }
  edit_->setExtraSelections(marks);
}

void TesterWindow::Cut() {
  QTextCursor cursor = edit_->textCursor();
  if (cursor.hasSelection()) {
    ui::Clipboard().SetText(SelectionToClipboard(cursor));
    RemoveSelection(cursor);
  }
}

void TesterWindow::Copy() {
  const QTextCursor cursor = edit_->textCursor();
  if (cursor.hasSelection()) ui::Clipboard().SetText(SelectionToClipboard(cursor));
}

void TesterWindow::Paste() {
  const QString text = ClipboardToBox(ui::Clipboard().Text());
  if (!text.isEmpty()) edit_->InsertText(text);
}

void TesterWindow::Clean() {
  ShowCommandText(std::string());
  MarkClean();
}

void TesterWindow::ShowCounter() {
  counter_->SetValue(ui::FromBytes(values_.sentCounter));
  counter_->repaint();
}

void TesterWindow::MultiSendText() {
  TakeCommandText();
  // A count beyond the spin's limits sends nothing: it could start a send
  // that cannot be stopped. A field without a number is prompted for, and
  // the sending goes on with the count last taken.
  const int lastCount = values_.sendCount;
  if (!exchange_.Take() && (values_.sendCount < 0 || values_.sendCount > MAX_SEND_COUNT)) {
    values_.sendCount = lastCount;
    return;
  }
  if (values_.sendCount <= 0) return;
  if (!EncodesOrWarns(QStringLiteral("Nothing is sent."))) return;
  ui::WaitCursor busy;
  const std::string text = CommandText();
  const MultiSendResult r = MultiSend(port_, text, values_.sendCount, [this](int completed) {
    values_.sentCounter = std::to_string(completed);
    ShowCounter();
  });
  if (r.failed) {
    values_.sentCounter.clear();
    ShowCounter();
  }
}

bool TesterWindow::Save() {
  if (!EncodesOrWarns(QStringLiteral("Nothing is written."))) return false;
  const std::optional<QString> name = ui::Files().GetSaveFileName(this, SAVE_NAME, SAVE_FILTER);
  if (!name) {
    ui::ShowWarning(this, QStringLiteral("Don't select save file"));
    return false;
  }
  const std::string text = TakeCommandText();
  // A save that fails leaves the old file as it was; one that succeeds
  // keeps the file's owner, mode and other names.
  switch (SaveWholeFile(QFile::encodeName(*name).toStdString(), text).fault) {
    case SaveFault::None: MarkClean(); return true;
    case SaveFault::NotPlainFile:
    case SaveFault::CannotCreate:
      ui::ShowWarning(this, QStringLiteral("Cannot create the file \"%1\".").arg(*name));
      return false;
    case SaveFault::CannotWrite: break;
  }
  ui::ShowWarning(this, QStringLiteral("Cannot write the file \"%1\".").arg(*name));
  return false;
}

// The text in the box stays until a file has been read in full: a cancelled
// dialog, a refused file or a failed read leave what was typed.
void TesterWindow::Load() {
  const std::optional<QString> name = ui::Files().GetOpenFileName(this, QString(), LOAD_FILTER);
  if (!name) {
    ui::ShowWarning(this, QStringLiteral("Don't select load file"));
    return;
  }
  CommandFileRead file = ReadCommandFile(QFile::encodeName(*name).toStdString(), MAX_LOAD_BYTES);
  switch (file.fault) {
    case FileFault::None: break;
    case FileFault::TooLarge: ui::ShowWarning(this, TooLargeText(*name, file.size)); return;
    case FileFault::KernelFileOfUnknownSize:
      ui::ShowWarning(this, QStringLiteral("The file \"%1\" is a system file whose size is not known; it is not "
                                           "loaded.")
                                .arg(*name));
      return;
    case FileFault::CannotRead:
      ui::ShowWarning(this, QStringLiteral("Cannot read the file \"%1\".").arg(*name));
      return;
    case FileFault::Missing:
    case FileFault::NotPlainFile:
    case FileFault::CannotOpen:
      ui::ShowWarning(this, QStringLiteral("Cannot open the file \"%1\".").arg(*name));
      return;
  }
  ShowLoaded(*name, std::move(file.bytes));
  MarkClean();
}

void TesterWindow::CloseWindow() {
  TakeCommandText();
  if (!exchange_.Take()) return;
  if (!MayClose()) return;
  closing_ = true;
  accept();
  closing_ = false;
}

}  // namespace tagwright
