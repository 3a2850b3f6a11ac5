#pragma once
#include <QWidget>
#include <array>

class QLineEdit;

namespace tagwright::ui {

// Four numbers 0 to 255 separated by dots. Typing a dot or the third digit
// moves on to the next number.
class IpAddressEdit : public QWidget {
  Q_OBJECT
 public:
  explicit IpAddressEdit(QWidget* parent = nullptr);
  void SetAddress(int a, int b, int c, int d);
  // The four numbers; an empty part counts as 0.
  std::array<int, 4> Address() const;
  // "a.b.c.d"
  QString Text() const;
  bool SetText(const QString& dotted);
  QLineEdit* Part(int index) const { return parts_[static_cast<size_t>(index)]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<QLineEdit*, 4> parts_{};
};

}  // namespace tagwright::ui
