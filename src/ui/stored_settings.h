#pragma once
// What the program remembers from one run to the next: the last connection
// that opened, the folder of each window's file chooser, the tester's code
// page. One file in the user's configuration folder:
// $XDG_CONFIG_HOME/tagwright/tagwright.conf (by default under ~/.config).
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace tagwright::ui {

inline const QString SETTINGS_ORGANIZATION = QStringLiteral("tagwright");
inline const QString SETTINGS_APPLICATION = QStringLiteral("tagwright");

// The settings file itself, for a caller that reads or writes several keys.
std::unique_ptr<QSettings> OpenStoredSettings();

// The stored value of key; fallback when nothing is stored or the run
// ignores what is stored (--defaults).
QVariant StoredValue(const QString& key, const QVariant& fallback = {});
void StoreValue(const QString& key, const QVariant& value);

// --defaults: this run reads nothing that earlier runs stored; what it
// learns (a connection that opens, a folder) is stored all the same.
void SetStoredValuesIgnored(bool ignored);
bool StoredValuesIgnored();

}  // namespace tagwright::ui
