#pragma once
// Texts shared by the RFID windows and builders.
#include <QString>

#include "rfid/core/rfid_operations.h"

namespace tagwright {

// The hint beside a password field and an example of the dotted form.
inline const QString RFID_PASSWORD_HINT = QStringLiteral("* The value must be hexadecimal.");
inline const QString RFID_PASSWORD_EXAMPLE = QStringLiteral("(Ex. 1A.2B.3C.4D)");
// The message of a refused data range.
inline const QString RFID_INVALID_RANGE = QString::fromLatin1(RFID_INVALID_RANGE_TEXT);

}  // namespace tagwright
