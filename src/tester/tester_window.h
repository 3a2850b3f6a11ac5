#pragma once
// "KAVO Tester": one free-form command text, composed by typing and by the
// builders, sent to the printer, saved to a file and loaded from one.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "language/text_codec.h"
#include "platform/command_file.h"
#include "ui/builder_loop.h"
#include "ui/exchange.h"

class QComboBox;

namespace tagwright {

namespace ui {
class CommandTextSource;
class ValueLabel;
}  // namespace ui

class CommandBox;
class CommandTextCache;
class PrinterPort;

// What the tester's "Check Printer Status", "Preview" and RFID builder
// buttons open; filled in where every window is known. An empty entry does
// nothing.
struct TesterOpeners {
  using WindowOpener = std::function<void(QWidget* parent)>;
  // Makes a modeless window following the tester's text (the tester shows it).
  using PreviewOpener = std::function<QWidget*(QWidget* parent, ui::CommandTextSource& source)>;
  // Runs one builder through the loop that the button press created.
  using BuilderRunner = std::function<void(ui::BuilderLoop& loop, QWidget* parent)>;
  WindowOpener printerStatus;
  PreviewOpener preview;
  BuilderRunner rfidWrite;
  BuilderRunner rfidRead;
  BuilderRunner rfidPassword;
  BuilderRunner rfidSecurity;
  BuilderRunner rfidKill;
};

class TesterWindow : public QDialog, public ui::CommandTextHost {
  Q_OBJECT
 public:
  struct Values {
    // The bytes of the edit box's characters in the chosen code page, CR LF
    // between lines; up to the first character it cannot write, if any.
    std::string commandText;
    int sendCount = 1;
    std::string sentCounter;
  };

  static inline const QString SAVE_FILTER = QStringLiteral("All files(*.*)|*.*|Text files(*.txt)|*.txt||");
  static inline const QString LOAD_FILTER =
      QStringLiteral("All files(*.*)|*.*|Text files(*.txt)|*.txt|Binary files(*.bin)|*.bin||");
  static inline const QString SAVE_NAME = QStringLiteral("KAVL.txt");
  // Where the chosen code page is stored (its list item text).
  static inline const QString CODE_PAGE_KEY = QStringLiteral("tester/codePage");

  TesterWindow(PrinterPort& port, QWidget* parent = nullptr, TesterOpeners openers = {});

  static constexpr int MAX_SEND_COUNT = 10000;
  // The largest file Load takes.
  static constexpr qint64 MAX_LOAD_BYTES = COMMAND_FILE_MAX_BYTES;

  const Values& GetValues() const;
  const std::string& CommandText() const;

  std::string TakeCommandText() override;
  void ShowCommandText(const std::string& text) override;
  void AppendCommandLines(const std::vector<std::string>& lines) override;
  const CodePage& TextCodePage() const override { return codec_->Page(); }
  // The first character of the box that the code page cannot write.
  std::optional<Unencodable> FirstUnencodable() const;

  // The text differs from what was last loaded, saved or emptied (typed,
  // pasted or inserted by a builder since).
  bool HasUnsavedChanges() const;

 protected:
  // With unsaved changes Escape leaves the window open, and the window
  // manager's close asks as Close does.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  template <class Builder>
  void RunBuilder();
  void RunBuilder(const TesterOpeners::BuilderRunner& runner);
  void OpenPrinterStatus();
  void OpenPreview();
  void OpenCharacterSet();
  void OpenTwoByteCodes();

  void Cut();
  void Copy();
  void Paste();
  void Clean();
  void MultiSendText();
  // True when the file was written.
  bool Save();
  void Load();
  void CloseWindow();
  // Asks Save, Discard or Cancel when there are unsaved changes; true when
  // the window may close.
  bool MayClose();
  void MarkClean();
  void ShowBytes(std::string text);
  void ShowLoaded(const QString& name, std::string bytes);
  void ShowBox(const QString& boxText);
  void ChooseCodePage(int index);
  // False after the "Warning" for a character the code page cannot write.
  bool EncodesOrWarns(const QString& outcome);
  void ShowCounter();
  void NoteChange(int position, int removed, int added);
  void KeepLineBreaks();
  // Marks the characters of [from, to) that the code page cannot write.
  void MarkUnencodable(int from, int to);

  PrinterPort& port_;
  TesterOpeners openers_;
  // values_.commandText holds the command text only when it is asked for
  // and the box holds a character the code page cannot write (the bytes
  // before it), or when GetValues is asked.
  mutable Values values_;
  const TextCodec* codec_ = &TextCodec::Of(DefaultTextCodePage());
  // The box's bytes, written again only where the box changes.
  CommandTextCache* bytes_ = nullptr;
  // The part of the box changed since the last check: [from, to).
  int changedFrom_ = -1;
  int changedTo_ = -1;
  ui::DataExchange exchange_{this};
  CommandBox* edit_ = nullptr;
  QComboBox* codePageList_ = nullptr;
  ui::ValueLabel* counter_ = nullptr;
  ui::CommandTextSource* textSource_ = nullptr;
  QPointer<QWidget> preview_;  // one at a time
  bool showing_ = false;       // the text is being put into the box
  // What tells a new edit from an undo or redo: the undo steps after the
  // last check, and whether an edit has added one since.
  int undoSteps_ = 0;
  bool commandAdded_ = false;
  // The text as last loaded, saved or emptied, by its size and hash: the
  // box's modified flag says whether to look, these whether it differs.
  size_t cleanSize_ = 0;
  size_t cleanHash_ = 0;
  bool closing_ = false;  // Close has asked already
};

}  // namespace tagwright
