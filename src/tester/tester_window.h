#pragma once
// "KAVO Tester": one free-form command text, composed by typing and by the
// builders, sent to the printer, saved to a file and loaded from one.
#include <QDialog>
#include <string>

#include "tester/builder_loop.h"
#include "ui/exchange.h"

class QLabel;
class QPlainTextEdit;

namespace tagwright {

class PrinterPort;

class TesterWindow : public QDialog, public CommandTextHost {
  Q_OBJECT
 public:
  struct Values {
    std::string commandText;  // exactly the bytes the edit box shows, CR LF between lines
    int sendCount = 1;
    std::string sentCounter;
  };

  // The RFID builders, opened by the buttons of "RFID Write and Read".
  enum class RfidBuilder { Write, Read, Password, Security, Kill };

  static inline const QString SAVE_FILTER = QStringLiteral("All files(*.*)|*.*|Text files(*.txt)|*.txt||");
  static inline const QString LOAD_FILTER =
      QStringLiteral("All files(*.*)|*.*|Text files(*.txt)|*.txt|Binary files(*.bin)|*.bin||");
  static inline const QString SAVE_NAME = QStringLiteral("KAVL.txt");

  TesterWindow(PrinterPort& port, QWidget* parent = nullptr);

  const Values& GetValues() const { return values_; }
  const std::string& CommandText() const { return values_.commandText; }

  std::string TakeCommandText() override;
  void ShowCommandText(const std::string& text) override;

 private:
  template <class Builder>
  void RunBuilder();
  void RunRfidBuilder(RfidBuilder which);
  void OpenPrinterStatus();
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
  Values values_;
  ui::DataExchange exchange_{this};
  QPlainTextEdit* edit_ = nullptr;
  QLabel* counter_ = nullptr;
  bool showing_ = false;  // the text is being put into the box
};

}  // namespace tagwright
