#pragma once
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "version.h"

namespace tagwright {

struct CommandLineOptions {
  // What the window opens with: the stored connection (or the defaults, with
  // --defaults), then the interface options given on the command line.
  MainWindowPreset preset;
  // --defaults: nothing stored by earlier runs is read.
  bool useDefaults = false;
  // --port NAME=DEVICE, in the order given; the device path exactly as the
  // bytes of the argument.
  std::vector<std::pair<std::string, std::string>> portOverrides;
  bool connectAtStart = false;
  // Saves a picture of the main window to this file and ends (documentation).
  QString screenshotFile;
  // --render FILE --output DIR: draws the labels of a command file to PNG
  // files in DIR and ends, without a window.
  QString renderFile;
  QString renderFolder;
  // --trace FILE: the byte trace goes there ("-": standard error); empty: no
  // trace. One character a byte: ToArgument gives the file name's bytes back.
  QString traceFile;
  bool showHelp = false;
  bool showVersion = false;
  QString helpText;
};

// Parses the program's arguments as the bytes that reached main
// (arguments[0] is the program). False with a message in error when an
// option is wrong; error shows a refused argument as its bytes (ToArgument).
// stored gives the connection an earlier run kept; it is asked only when
// --defaults is not given.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLineOptions& options, QString& error,
                      const std::function<MainWindowPreset()>& stored = {});

// Arguments are read one byte to one character, so that every byte string,
// UTF-8 or not, comes back unchanged.
QString FromArgument(const std::string& bytes);
std::string ToArgument(const QString& text);

}  // namespace tagwright
