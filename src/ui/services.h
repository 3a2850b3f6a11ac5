#pragma once
// The dialog framework's services: message boxes, file choosers, the
// clipboard and the running of modal child windows. Windows reach the user
// only through these, so that tests can install recording doubles
// (recording_services.h) and drive a window without a blocking event loop.
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace tagwright::ui {

enum class MessageIcon { None, Information, Exclamation, Error, Question };
enum class MessageButtons { Ok, YesNo, SaveDiscardCancel };
// Results of Show, as the standard buttons report them.
enum MessageResult {
  RESULT_OK = 1,
  RESULT_CANCEL = 2,
  RESULT_YES = 6,
  RESULT_NO = 7,
  RESULT_SAVE = 10,
  RESULT_DISCARD = 11
};

// The application's name: the title of plain message boxes and prompts.
inline const QString APPLICATION_NAME = QStringLiteral("Tagwright");

class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual int Show(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
                   MessageButtons buttons = MessageButtons::Ok) = 0;
  // The same box with a second, smaller paragraph under the text (the
  // reason behind a failure, say). A service without room for it shows the
  // text alone; an empty detail is the plain box.
  virtual int ShowWithDetail(QWidget* owner, const QString& text, const QString& detail, const QString& title,
                             MessageIcon icon, MessageButtons buttons = MessageButtons::Ok) {
    (void)detail;
    return Show(owner, text, title, icon, buttons);
  }
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // filter uses the "Name(*.ext)|*.ext|...||" list form; nullopt when cancelled.
  virtual std::optional<QString> GetSaveFileName(QWidget* owner, const QString& initialName, const QString& filter) = 0;
  virtual std::optional<QString> GetOpenFileName(QWidget* owner, const QString& initialName, const QString& filter) = 0;
};

class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  virtual QString Text() = 0;
  virtual void SetText(const QString& text) = 0;
};

class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // Shows the dialog modally and returns its result code (QDialog::exec).
  virtual int Run(QDialog& dialog) = 0;
};

struct Services {
  MessageService* messages = nullptr;
  FileDialogService* files = nullptr;
  ClipboardService* clipboard = nullptr;
  ModalRunner* modal = nullptr;
};

// The services in force; the Qt ones unless a test replaced them.
MessageService& Messages();
FileDialogService& Files();
ClipboardService& Clipboard();
ModalRunner& Modal();

// Replaces the services for its lifetime (null members keep the current one).
class ScopedServices {
 public:
  explicit ScopedServices(const Services& replacement);
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  Services saved_;
};

// The message conventions of the program.
// Success: title "Information", information icon.
int ShowInformation(QWidget* owner, const QString& text);
// A failed printer exchange: title "Warnning", exclamation icon.
int ShowExchangeFailure(QWidget* owner, const QString& text);
// Refused input or a file problem: title "Warning", exclamation icon.
int ShowWarning(QWidget* owner, const QString& text);
// Socket errors: title "Error", error icon.
int ShowError(QWidget* owner, const QString& text);
// The plain box: the application's name as title, no icon.
int ShowPlain(QWidget* owner, const QString& text);
// Success text as Information, failure text as Warnning.
void ReportOutcome(QWidget* owner, bool success, const QString& successText, const QString& failureText);

// Where the owner window's file chooser starts: the folder its last chosen
// file lay in (kept between runs), with initialName in it; initialName alone
// when no folder is known or it is gone, or when initialName is absolute.
QString FileDialogStart(const QWidget* owner, const QString& initialName);
void RememberFileDialogFolder(const QWidget* owner, const QString& chosenFile);

// Converts a "Name(*.ext)|*.ext|...||" filter list to Qt's ";;" form.
QString QtFilterFromList(const QString& filterList);

// Byte strings (8-bit characters) to and from the text that controls show.
QString FromBytes(const std::string& bytes);
std::string ToBytes(const QString& text);

// Shows the busy cursor while an operation blocks the window.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace tagwright::ui
