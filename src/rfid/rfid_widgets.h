#pragma once
// Small controls shared by the RFID windows and builders.
#include <QString>
#include <string>
#include <vector>

#include "rfid/core/rfid_operations.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace tagwright {

// An unsorted drop-down list of entries with nothing selected.
QComboBox* NewRfidList(QWidget* parent, const std::vector<std::string>& entries);
// A read-only display of a value: screen readers read its text.
QLineEdit* NewValueDisplay(QWidget* parent);
// The hint beside a password field and an example of the dotted form.
inline const QString RFID_PASSWORD_HINT = QStringLiteral("* The value must be hexadecimal.");
inline const QString RFID_PASSWORD_EXAMPLE = QStringLiteral("(Ex. 1A.2B.3C.4D)");
// The message of a refused data range.
inline const QString RFID_INVALID_RANGE = QString::fromLatin1(RFID_INVALID_RANGE_TEXT);

}  // namespace tagwright
