#pragma once
// Doubles of the dialog framework's services for tests: they record what a
// window asked for and answer at once from a script.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/services.h"

namespace tagwright::ui {

struct RecordedMessage {
  QString text;
  QString title;
  MessageIcon icon;
  MessageButtons buttons;
  QString detail = {};  // the second paragraph of ShowWithDetail; empty for Show
};

class RecordingMessageService : public MessageService {
 public:
  int Show(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
           MessageButtons buttons) override;
  int ShowWithDetail(QWidget* owner, const QString& text, const QString& detail, const QString& title, MessageIcon icon,
                     MessageButtons buttons) override;
  std::vector<RecordedMessage> messages;
  // Answers given in turn; with the queue empty RESULT_OK (RESULT_YES for
  // a yes-or-no question, RESULT_DISCARD for save-discard-cancel).
  std::deque<int> answers;
  // Called for every message, e.g. to check a window's state at that moment.
  std::function<void(const RecordedMessage&)> onShow;
  const RecordedMessage& Last() const { return messages.back(); }
  // The texts shown, in order.
  std::vector<QString> Texts() const {
    std::vector<QString> out;
    for (const RecordedMessage& m : messages) out.push_back(m.text);
    return out;
  }
  void Clear() { messages.clear(); }
};

struct RecordedFileRequest {
  bool save;
  QString initialName;
  QString filter;
};

class RecordingFileDialogService : public FileDialogService {
 public:
  std::optional<QString> GetSaveFileName(QWidget* owner, const QString& initialName, const QString& filter) override;
  std::optional<QString> GetOpenFileName(QWidget* owner, const QString& initialName, const QString& filter) override;
  std::vector<RecordedFileRequest> requests;
  // Answers in turn; an empty queue or nullopt means the user cancelled.
  std::deque<std::optional<QString>> answers;

 private:
  std::optional<QString> NextAnswer();
};

class RecordingClipboard : public ClipboardService {
 public:
  QString Text() override { return text; }
  void SetText(const QString& t) override { text = t; }
  QString text;
};

// Runs modal dialogs by script: each Run takes the next step, which may
// fill in and press the dialog's controls and returns the result code. With
// the script used up, a dialog is rejected (as if closed), so a loop that
// reopens a dialog always ends.
class ScriptedModalRunner : public ModalRunner {
 public:
  using Step = std::function<int(QDialog&)>;
  int Run(QDialog& dialog) override;
  std::deque<Step> steps;
  std::vector<QString> titles;  // window titles of the dialogs run, in order
};

// Installs all four doubles for the lifetime of the object.
class RecordingServices {
 public:
  RecordingServices();
  RecordingMessageService messages;
  RecordingFileDialogService files;
  RecordingClipboard clipboard;
  ScriptedModalRunner modal;

 private:
  ScopedServices scope_;
};

// Helpers for scripted steps: find a control by its accessible name or its
// caption among the dialog's children, and press a button the way a user
// would (the button's click signal, which runs the window's handler).
QWidget* FindControl(QWidget& root, const QString& name);
bool ClickButton(QWidget& root, const QString& caption);

}  // namespace tagwright::ui
