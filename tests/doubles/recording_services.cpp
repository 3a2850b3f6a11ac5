/*
 * Answers message boxes, file dialogs and modal dialogs from queues that a test fills, so nothing
 * waits for a user. A request is recorded before its answer is looked up, and an answer is used
 * once, from the front of its queue. With a queue empty, a fixed reply takes over. FindControl and
 * ClickButton let a scripted step work the dialog that Run hands it.
 */
#include "doubles/recording_services.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "ui/widgets.h"

namespace tagwright::ui {

int RecordingMessageService::Show(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
                                  MessageButtons buttons) {
  return ShowWithDetail(owner, text, QString(), title, icon, buttons);
}

int RecordingMessageService::ShowWithDetail(QWidget*, const QString& text, const QString& detail, const QString& title,
                                            MessageIcon icon, MessageButtons buttons) {
  messages.push_back({text, title, icon, buttons, detail});
  // The hook runs before the queue is read, so it can still queue the answer to this very message.
  // Its argument refers into the vector and holds only until messages changes.
  if (onShow) onShow(messages.back());
  if (!answers.empty()) {
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  switch (buttons) {
    case MessageButtons::YesNo: return RESULT_YES;
    case MessageButtons::SaveDiscardCancel: return RESULT_DISCARD;
    default: return RESULT_OK;
  }
}

std::optional<QString> RecordingFileDialogService::NextAnswer() {
  if (answers.empty()) return std::nullopt;
  const bool chosen = answers.front().has_value();
  const QString name = chosen ? *answers.front() : QString();
  // A queued nullopt is used up like a name: with nullopt and then "a.pcx" queued, the first
  // request is cancelled and the second gets the name.
  answers.pop_front();
  if (!chosen) return std::nullopt;
  return name;
}

std::optional<QString> RecordingFileDialogService::GetSaveFileName(QWidget*, const QString& initialName,
                                                                   const QString& filter) {
  requests.push_back({true, initialName, filter});
  return NextAnswer();
}

std::optional<QString> RecordingFileDialogService::GetOpenFileName(QWidget*, const QString& initialName,
                                                                   const QString& filter) {
  requests.push_back({false, initialName, filter});
  return NextAnswer();
}

int ScriptedModalRunner::Run(QDialog& dialog) {
  titles.push_back(dialog.windowTitle());
  if (steps.empty()) {
    dialog.reject();
    return QDialog::Rejected;
  }
  Step step = std::move(steps.front());
  // Popped before the step runs, so a step that opens another dialog takes the next step, not
  // itself again.
  steps.pop_front();
  dialog.setResult(QDialog::Rejected);
  int code = step(dialog);
  return code;
}

// scope_ is declared after the doubles, so it is built once they exist and destroyed before them.
RecordingServices::RecordingServices() : scope_(Services{&messages, &files, &clipboard, &modal}) {}

// Accessible names win over captions, and buttons over group boxes; null when nothing matches.
QWidget* FindControl(QWidget& root, const QString& name) {
  const QString wanted = AccessibleNameFromCaption(name);
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->accessibleName().isEmpty() && w->accessibleName() == wanted) return w;
  }
  for (QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
    if (b->text() == name || AccessibleNameFromCaption(b->text()) == wanted) return b;
  }
  for (QGroupBox* g : root.findChildren<QGroupBox*>()) {
    if (g->title() == name || AccessibleNameFromCaption(g->title()) == wanted) return g;
  }
  return nullptr;
}

bool ClickButton(QWidget& root, const QString& caption) {
  const QString wanted = AccessibleNameFromCaption(caption);
  for (QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
    if (b->text() == caption || AccessibleNameFromCaption(b->text()) == wanted ||
        (!b->accessibleName().isEmpty() && b->accessibleName() == wanted)) {
      // The first match decides: a disabled button gives false, and no later match is tried.
      if (!b->isEnabled()) return false;
      b->click();
      return true;
    }
  }
  return false;
}

}  // namespace tagwright::ui
