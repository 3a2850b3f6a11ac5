#pragma once
// A tab strip that hosts a fixed, ordered list of pages. The host owns its
// pages; they live as long as the window that holds it. Two switching
// rules exist:
//  - OnStripClick (User Setting Manager): the shown page changes only when
//    the strip is clicked with the left button; moving the selection with
//    the keyboard highlights another tab but keeps the page until a click.
//    Space on the strip counts as that click, so that the pages can be
//    reached without a mouse.
//  - FollowSelection (calibration and status windows): the page follows
//    every change of the selection, by mouse or keyboard.
// Switching sends nothing anywhere and leaves every page's fields alone.
#include <QTabBar>
#include <QWidget>
#include <vector>

class QDialog;
class QPushButton;
class QStackedWidget;

namespace tagwright::ui {

// The tab strip: reports a left-button press (or Space, its keyboard
// equivalent) after handling it itself, so the host can read the tab that
// now holds the selection.
class TabStrip : public QTabBar {
  Q_OBJECT
 public:
  explicit TabStrip(QWidget* parent = nullptr);
  // The selection is moving by arrow keys or the wheel, which only select.
  bool Navigating() const { return navigating_; }
 signals:
  void LeftPressHandled();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool navigating_ = false;
};

class TabPageHost : public QWidget {
  Q_OBJECT
 public:
  enum class Switching { OnStripClick, FollowSelection };

  explicit TabPageHost(Switching switching, QWidget* parent = nullptr);

  // Adds a page under the given tab caption ("&&" shows as "&"); the host
  // takes ownership. Page 0 is shown until the switching rule says otherwise.
  int AddPage(const QString& caption, QWidget* page);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  int ShownIndex() const { return shown_; }
  QWidget* Page(int index) const;
  QWidget* ShownPage() const { return Page(shown_); }
  TabStrip* Strip() const { return strip_; }
  Switching SwitchingRule() const { return switching_; }

 signals:
  void PageShown(int index);

 private:
  void ShowPage(int index, bool giveFocus);

  Switching switching_;
  TabStrip* strip_;
  QStackedWidget* area_;
  std::vector<QWidget*> pages_;
  int shown_ = 0;
};

// Lays a tabbed window out: the host over a right-aligned close button
// with this caption, the default button, which accepts the window.
QPushButton* LayOutTabWindow(QDialog* window, TabPageHost* host, const QString& closeCaption);

}  // namespace tagwright::ui
