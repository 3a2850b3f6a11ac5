#pragma once
// The grid of one-byte data boxes of the RFID windows and the write
// builder: 64 boxes (write and read windows) or 12 (builder), labelled
// "1" to N, twelve a row. Entry grids limit the boxes to one or two
// characters and move the focus on when a box is full; the read window's
// grid only displays.
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "rfid/core/rfid_tag_commands.h"

class QLineEdit;

namespace tagwright {

class RfidDataGrid : public QWidget {
  Q_OBJECT
 public:
  enum Kind { WRITE_WINDOW, READ_WINDOW, WRITE_BUILDER };
  static constexpr int PER_ROW = 12;

  RfidDataGrid(Kind kind, QWidget* parent = nullptr);

  int BoxCount() const { return static_cast<int>(boxes_.size()); }
  // Box number k, 1-based.
  QLineEdit* Box(int k) const { return boxes_[static_cast<size_t>(k - 1)]; }
  const std::vector<QLineEdit*>& Boxes() const { return boxes_; }

  // Limits every box to chars characters (0: no limit yet).
  void SetCharsPerBox(int chars);
  int CharsPerBox() const { return charsPerBox_; }
  // Disables all boxes, then enables the boxes of range.
  void EnableOnly(RfidBoxRange range);
  void DisableAll();

  // The buttons the window's grid hands the focus to.
  void SetFocusButtons(QWidget* writeButton, QWidget* setDataButton);
  // Where the focus goes once box k is full (nullptr: it stays).
  QWidget* FocusTargetAfter(int k) const;
  // Moves the focus on when box k holds exactly the characters a box takes;
  // returns the widget asked for (also when Qt cannot focus it, being
  // disabled), or nullptr.
  QWidget* MoveFocusIfFull(int k);
  QWidget* LastFocusRequest() const { return lastFocusRequest_; }

 signals:
  // The user changed box k (1-based).
  void BoxEdited(int k);

 private:
  Kind kind_;
  int charsPerBox_ = 0;
  std::vector<QLineEdit*> boxes_;
  QWidget* writeButton_ = nullptr;
  QWidget* setDataButton_ = nullptr;
  QWidget* lastFocusRequest_ = nullptr;
};

}  // namespace tagwright
