#pragma once
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "version.h"

namespace tagwright {

struct CommandLineOptions {
  MainWindowPreset preset;
  // --port NAME=DEVICE, in the order given.
  std::vector<std::pair<std::string, std::string>> portOverrides;
  bool connectAtStart = false;
  // Saves a picture of the main window to this file and ends (documentation).
  QString screenshotFile;
  // --render FILE --output DIR: draws the labels of a command file to PNG
  // files in DIR and ends, without a window.
  QString renderFile;
  QString renderFolder;
  // --trace FILE: the byte trace goes there ("-": standard error); empty: no trace.
  QString traceFile;
  bool showHelp = false;
  bool showVersion = false;
  QString helpText;
};

// Parses the program's arguments (arguments[0] is the program). False with
// a message in error when an option is wrong.
bool ParseCommandLine(const QStringList& arguments, CommandLineOptions& options, QString& error);

}  // namespace tagwright
