#pragma once
// Small control helpers shared by the settings pages.
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "port/notices.h"
#include "port/strict_query.h"
#include "ui/services.h"

class QAbstractButton;
class QComboBox;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tagwright::ui {

// Shows a radio choice; -1 clears every button of the group.
void ShowRadioChoice(const std::vector<QAbstractButton*>& buttons, int index);
// Shows a list choice; an index outside the list shows none.
void ShowListChoice(QComboBox* combo, int index);

// A push button with its caption; its accessible description names the
// row it belongs to, while the caption stays what the user sees.
QPushButton* NewRowButton(QWidget* parent, const QString& caption, const QString& row);

// Advances a progress bar by one step; past the end it starts over.
void StepProgress(QProgressBar* bar, int step);

// The failure notice of StrictQuery for a window: the plain application
// message box (the text, no icon, the application's name as title).
FailureNotice PlainBoxNotice(QWidget* owner);

// The notices of a job shown in the owner's message boxes: Information,
// Warnning, Warning or the plain box, by kind.
class BoxNotices : public Notices {
 public:
  explicit BoxNotices(QWidget* owner) : owner_(owner) {}
  void Notify(NoticeKind kind, const std::string& text) override;

 private:
  QWidget* owner_;
};

// The same boxes under a busy cursor that goes before a box shows.
class BusyBoxNotices : public BoxNotices {
 public:
  BusyBoxNotices(QWidget* owner, std::optional<WaitCursor>& busy) : BoxNotices(owner), busy_(busy) {}
  void Notify(NoticeKind kind, const std::string& text) override {
    busy_.reset();
    BoxNotices::Notify(kind, text);
  }

 private:
  std::optional<WaitCursor>& busy_;
};

// Lays out a page of one settings group above a row of "Get" and "Set"
// (Set starts disabled), right-aligned, with an optional button at the
// row's left. The two buttons are made here and returned through get and set.
void LayOutGetSetPage(QWidget* page, QWidget* group, QPushButton*& get, QPushButton*& set,
                      QPushButton* leading = nullptr);

// Enables or disables a set of controls.
void EnableAll(const std::vector<QWidget*>& controls, bool enabled = true);

}  // namespace tagwright::ui
