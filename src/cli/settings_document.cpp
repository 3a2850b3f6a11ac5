#include "cli/settings_document.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "cli/escapes.h"
#include "version.h"

namespace tagwright::cli {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

ordered_json ValueJson(const SettingField& field, const std::optional<FieldValue>& value) {
  if (!value) return nullptr;
  switch (field.kind) {
    case FieldKind::Text: return Latin1ToUtf8(value->text);
    case FieldKind::List: return ItemText(field, value->number);
    case FieldKind::Int:
    case FieldKind::SignedOffset: return value->number;
  }
  return nullptr;
}

}  // namespace

std::string IsoTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string ShownValue(const SettingField& field, const std::optional<FieldValue>& value) {
  if (!value) return "(not read)";
  switch (field.kind) {
    case FieldKind::Text: return "\"" + value->text + "\"";
    case FieldKind::List: return ItemText(field, value->number);
    case FieldKind::Int:
    case FieldKind::SignedOffset: return std::to_string(value->number);
  }
  return {};
}

std::string FormatSettingsDocument(const SettingsDocument& d) {
  ordered_json doc;
  doc["format"] = SETTINGS_FORMAT;
  doc["format_version"] = SETTINGS_FORMAT_VERSION;
  doc["program"] = PROGRAM_VERSION;
  doc["connection"] = Latin1ToUtf8(d.connection);
  doc["time"] = d.time;
  doc["model"] = Latin1ToUtf8(d.model);
  doc["firmware"] = Latin1ToUtf8(d.firmware);
  ordered_json settings = ordered_json::object();
  for (const SettingField& field : SettingFields()) {
    if (!field.readable) continue;
    settings[field.page][FieldName(field)] = ValueJson(field, d.values[field.id]);
  }
  doc["settings"] = settings;
  return doc.dump(2) + "\n";
}

bool ParseSettingsDocument(const std::string& text, SettingsDocument& document, std::string& error) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "it is not a settings backup (not a whole JSON document)";
    return false;
  }
  if (!doc.contains("format") || doc["format"] != SETTINGS_FORMAT) {
    error = std::string("its \"format\" is not \"") + SETTINGS_FORMAT + "\"";
    return false;
  }
  if (!doc.contains("format_version") || !doc["format_version"].is_number_integer() ||
      doc["format_version"] != SETTINGS_FORMAT_VERSION) {
    error = "its \"format_version\" is not " + std::to_string(SETTINGS_FORMAT_VERSION);
    return false;
  }
  SettingsDocument out;
  auto text8 = [&](const char* name, std::string& to) {
    if (!doc.contains(name) || doc[name].is_null()) return true;
    if (!doc[name].is_string() || !Utf8ToLatin1(doc[name].get<std::string>(), to)) {
      error = std::string("its \"") + name + "\" is not a text";
      return false;
    }
    return true;
  };
  if (!text8("model", out.model) || !text8("firmware", out.firmware) || !text8("connection", out.connection))
    return false;
  if (doc.contains("time") && doc["time"].is_string()) out.time = doc["time"].get<std::string>();
  if (!doc.contains("settings") || !doc["settings"].is_object()) {
    error = "it holds no \"settings\"";
    return false;
  }
  for (const auto& [page, fields] : doc["settings"].items()) {
    if (!fields.is_object()) {
      error = "its page \"" + page + "\" is not an object";
      return false;
    }
    for (const auto& [name, value] : fields.items()) {
      const SettingField* field = FindSettingField(page, name);
      if (!field || !field->readable) {
        error = "it names a field the settings do not have: \"" + page + " / " + name + "\"";
        return false;
      }
      const std::string where = "\"" + page + " / " + name + "\"";
      if (value.is_null()) continue;
      FieldValue v;
      switch (field->kind) {
        case FieldKind::Text:
          if (!value.is_string() || !Utf8ToLatin1(value.get<std::string>(), v.text)) {
            error = where + " wants a text";
            return false;
          }
          break;
        case FieldKind::List:
          if (!value.is_string() || (v.number = ItemIndex(*field, value.get<std::string>())) < 0) {
            error = where + " wants one of the window's items";
            return false;
          }
          break;
        case FieldKind::Int:
        case FieldKind::SignedOffset:
          if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX) {
            error = where + " wants a whole number";
            return false;
          }
          v.number = value.get<int>();
          break;
      }
      if (!field->readOnly) {
        if (const std::optional<std::string> why = CheckFieldValue(*field, v)) {
          error = where + ": " + *why;
          return false;
        }
      }
      out.values[field->id] = v;
    }
  }
  document = out;
  return true;
}

}  // namespace tagwright::cli
