#pragma once
// "KAVO Tester": one free-form command text, composed by typing and by the
// builders, sent to the printer, saved to a file and loaded from one.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "ui/builder_loop.h"
#include "ui/exchange.h"

class QLabel;
class QPlainTextEdit;

namespace tagwright {

class CommandTextSource;
class PrinterPort;

// What the tester's "Check Printer Status", "Preview" and RFID builder
// buttons open; filled in where every window is known. An empty entry does
// nothing.
struct TesterOpeners {
  using WindowOpener = std::function<void(QWidget* parent)>;
  // Makes a modeless window following the tester's text (the tester shows it).
  using PreviewOpener = std::function<QWidget*(QWidget* parent, CommandTextSource& source)>;
  // Runs one builder through the loop that the button press created.
  using BuilderRunner = std::function<void(BuilderLoop& loop, QWidget* parent)>;
  WindowOpener printerStatus;
  PreviewOpener preview;
  BuilderRunner rfidWrite;
  BuilderRunner rfidRead;
  BuilderRunner rfidPassword;
  BuilderRunner rfidSecurity;
  BuilderRunner rfidKill;
};

class TesterWindow : public QDialog, public CommandTextHost {
  Q_OBJECT
 public:
  struct Values {
    std::string commandText;  // exactly the bytes the edit box shows, CR LF between lines
    int sendCount = 1;
    std::string sentCounter;
  };

  static inline const QString SAVE_FILTER = QStringLiteral("All files(*.*)|*.*|Text files(*.txt)|*.txt||");
  static inline const QString LOAD_FILTER =
      QStringLiteral("All files(*.*)|*.*|Text files(*.txt)|*.txt|Binary files(*.bin)|*.bin||");
  static inline const QString SAVE_NAME = QStringLiteral("KAVL.txt");

  TesterWindow(PrinterPort& port, QWidget* parent = nullptr, TesterOpeners openers = {});

  const Values& GetValues() const { return values_; }
  const std::string& CommandText() const { return values_.commandText; }

  std::string TakeCommandText() override;
  void ShowCommandText(const std::string& text) override;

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
  void Save();
  void Load();
  void CloseWindow();
  void ShowCounter();
  void KeepEightBitText();

  PrinterPort& port_;
  TesterOpeners openers_;
  Values values_;
  ui::DataExchange exchange_{this};
  QPlainTextEdit* edit_ = nullptr;
  QLabel* counter_ = nullptr;
  CommandTextSource* textSource_ = nullptr;
  QPointer<QWidget> preview_;  // one at a time
  bool showing_ = false;  // the text is being put into the box
};

}  // namespace tagwright
