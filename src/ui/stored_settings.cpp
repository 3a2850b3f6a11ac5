/*
 * Opens a fresh QSettings object for each single read or write; a process-wide flag makes
 * StoredValue hand back the fallback, while StoreValue writes regardless of it.
 */
#include "ui/stored_settings.h"

#include <QSettings>

namespace tagwright::ui {
namespace {
bool ignored = false;
}  // namespace

std::unique_ptr<QSettings> OpenStoredSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, SETTINGS_ORGANIZATION,
                                     SETTINGS_APPLICATION);
}

QVariant StoredValue(const QString& key, const QVariant& fallback) {
  // Tested first, so an ignoring run does not open the file here.
  if (ignored) return fallback;
  return OpenStoredSettings()->value(key, fallback);
}

void StoreValue(const QString& key, const QVariant& value) { OpenStoredSettings()->setValue(key, value); }

void SetStoredValuesIgnored(bool value) { ignored = value; }
bool StoredValuesIgnored() { return ignored; }

}  // namespace tagwright::ui
