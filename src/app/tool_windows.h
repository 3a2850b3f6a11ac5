#pragma once
// The main window's tool buttons and what each opens. The rows fix the
// buttons' groups, captions and order; the openers come from
// RegisterToolWindows, the one place that knows every window.
#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace tagwright {

class PrinterPort;

struct ToolWindowRow {
  const char* group;    // the titled group the button sits in; "" is the bottom row
  const char* caption;  // the button's caption, also the key of its opener
};

inline constexpr ToolWindowRow TOOL_WINDOW_ROWS[] = {
    {"User Setting", "User Setting Manager"},
    {"User Setting", "Calibration Setting Manager"},
    {"Downloader", "PCX File Downloader"},
    {"File Transfer", "File Transfer Manager"},
    {"RFID", "Set Configuration"},
    {"RFID", "Write/Read"},
    {"", "KAVO Tester"},
};

// The caption of the button whose window is refused on Ethernet.
inline constexpr const char* CALIBRATION_TOOL = "Calibration Setting Manager";

class ToolWindowTable {
 public:
  using Opener = std::function<void(QWidget* parent)>;

  // The opener of the button with this caption (empty until set).
  Opener& operator[](const QString& caption) { return openers_[caption]; }
  // The opener, or nullptr when none is set.
  const Opener* Find(const QString& caption) const;

 private:
  std::map<QString, Opener> openers_;
};

// Fills the table with the program's tool windows, each run modally on the
// given connection.
void RegisterToolWindows(ToolWindowTable& table, PrinterPort& port);

}  // namespace tagwright
