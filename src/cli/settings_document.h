#pragma once
// The settings backup file: every value the User Setting Manager can Get,
// as the window shows it, in one JSON document.
//   {"format": "tagwright-settings", "format_version": 1, "program": "1.4.6",
//    "connection": "--ethernet 192.168.100.185", "time": "2027-01-01T10:00:00Z",
//    "model": "...", "firmware": "...",
//    "settings": {"Print&Page": {"Paper Width": 832, "Print Speed": "4 ips", ...}, ...}}
#include <string>

#include "settings/core/settings_fields.h"

namespace tagwright::cli {

inline constexpr const char* SETTINGS_FORMAT = "tagwright-settings";
inline constexpr int SETTINGS_FORMAT_VERSION = 1;

struct SettingsDocument {
  std::string connection, time, model, firmware;
  SettingValues values;  // nullopt: written as null
};

// The document's text (two-space indented, a line end at the end).
std::string FormatSettingsDocument(const SettingsDocument& document);

// Reads a document back. False with what is wrong in error: not JSON (or
// cut short), another format or version, an unknown page or field, a value
// of the wrong type or one the field cannot take.
bool ParseSettingsDocument(const std::string& text, SettingsDocument& document, std::string& error);

// A value as the window shows it, for messages ("4 ips", "-12", "832").
std::string ShownValue(const SettingField& field, const std::optional<FieldValue>& value);

// The time now, in ISO 8601 (UTC, whole seconds).
std::string IsoTimeNow();

}  // namespace tagwright::cli
