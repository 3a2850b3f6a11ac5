/*
 * Keeps a tab strip and a stack of pages in step. The strip lets QTabBar handle a mouse press
 * first and reports it afterwards, so the host reads the selection that the press produced. Both
 * switching rules end in ShowPage, which records the shown index, turns the stack and announces
 * the page. Comparing the selection with shown_ keeps one click, which can arrive through two
 * signals, from showing its page twice.
 */
#include "ui/tab_page_host.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tagwright::ui {

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setDrawBase(true);
  setExpanding(false);
}

void TabStrip::mousePressEvent(QMouseEvent* event) {
  QTabBar::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit LeftPressHandled();
}

void TabStrip::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    emit LeftPressHandled();
    return;
  }
  // QTabBar emits currentChanged from inside its own handler, so the flag has to be up during
  // exactly that call for the host to tell arrow keys from a press.
  navigating_ = true;
  QTabBar::keyPressEvent(event);
  navigating_ = false;
}

void TabStrip::wheelEvent(QWheelEvent* event) {
  navigating_ = true;
  QTabBar::wheelEvent(event);
  navigating_ = false;
}

TabPageHost::TabPageHost(Switching switching, QWidget* parent)
    : QWidget(parent), switching_(switching), strip_(new TabStrip(this)), area_(new QStackedWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(strip_);
  area_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(area_, 1);

  if (switching_ == Switching::OnStripClick) {
    connect(strip_, &TabStrip::LeftPressHandled, this, [this] {
      const int selected = strip_->currentIndex();
      // After arrowing from tab 0 to tab 2, shown_ is still 0, so Space or a click on tab 2 shows
      // page 2.
      if (selected >= 0 && selected != shown_) ShowPage(selected, true);
    });
    // A tab chosen otherwise than by the arrow keys or the wheel (assistive
    // technology's press action) shows its page as a click does.
    connect(strip_, &QTabBar::currentChanged, this, [this](int selected) {
      if (!strip_->Navigating() && selected >= 0 && selected != shown_) ShowPage(selected, true);
    });
  } else {
    connect(strip_, &QTabBar::currentChanged, this, [this](int selected) {
      // The focus stays on the strip, so that the arrow keys can go on to the next tab.
      if (selected >= 0 && selected != shown_) ShowPage(selected, false);
    });
  }
}

int TabPageHost::AddPage(const QString& caption, QWidget* page) {
  // Pages, stack and strip are appended to together, so one index serves all three.
  const int index = static_cast<int>(pages_.size());
  pages_.push_back(page);
  area_->addWidget(page);  // the stack owns and places it; only the shown one is visible
  {
    // Adding the first tab selects it; that is not a switch.
    const QSignalBlocker block(strip_);
    strip_->addTab(caption);
  }
  page->setAccessibleName(strip_->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&")));
  if (index == 0) {
    shown_ = 0;
    area_->setCurrentIndex(0);
  }
  return index;
}

QWidget* TabPageHost::Page(int index) const {
  // With no page added, shown_ is 0 and the count is 0, so ShownPage gives null.
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

void TabPageHost::ShowPage(int index, bool giveFocus) {
  shown_ = index;
  area_->setCurrentIndex(index);
  if (giveFocus) {
    // The page's first control that takes the keyboard focus.
    QWidget* page = pages_[static_cast<size_t>(index)];
    // The focus chain is a ring through the whole window: widgets outside the page are skipped,
    // and coming back to the page ends the search with the focus unmoved.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
      if (!page->isAncestorOf(w)) continue;
      if (w->isEnabled() && w->isVisibleTo(page) && (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  emit PageShown(index);
}

QPushButton* LayOutTabWindow(QDialog* window, TabPageHost* host, const QString& closeCaption) {
  auto* close = new QPushButton(closeCaption, window);
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, window, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(host, 1);
  layout->addLayout(buttons);
  return close;
}

}  // namespace tagwright::ui
