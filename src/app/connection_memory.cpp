/*
 * Keeps the connection preset in the "connection" group of the stored settings and reads it back.
 * Choices are saved as their text, not their position, and the lists below translate both ways.
 * Reading begins with a default preset and replaces a field only when the stored value passes its
 * check, so one bad entry does not spoil the others. main hands StoredConnection to the command
 * line parser and StoreConnection to the window's opened handler.
 */
#include "app/connection_memory.h"

#include <QSettings>
#include <QStringList>

#include "ui/stored_settings.h"

namespace tagwright {
namespace {

// The position in each list is the index held in MainWindowPreset, so reordering changes what an
// index means. The texts are what is stored: after renaming one, an earlier entry no longer
// matches and falls back to the default.
const QStringList INTERFACES = {"serial", "parallel", "usb", "ethernet"};
const QStringList COM_PORTS = {
    "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "COM9:", "COM10:"};
const QStringList LPT_PORTS = {"LPT1:", "LPT2:", "LPT3:", "LPT4:"};
const QStringList BAUD_RATES = {"9600", "19200", "38400", "57600", "115200"};
const QStringList DATA_BITS = {"7", "8"};
const QStringList PARITIES = {"None", "Odd", "Even"};
// The index is not the number of stop bits: "1.5" is 1 and "2" is 2.
const QStringList STOP_BITS = {"1", "1.5", "2"};

// The stored entry's position in entries, or fallback.
int Entry(QSettings& settings, const QString& key, const QStringList& entries, int fallback) {
  // A missing key reads as an empty string, which is in none of the lists, so it takes the
  // fallback like an unknown text.
  const int index = static_cast<int>(entries.indexOf(settings.value(key).toString()));
  return index >= 0 ? index : fallback;
}

// An index outside the list is stored as an empty string, which Entry later reads as the default.
QString At(const QStringList& entries, int index) {
  return index >= 0 && index < entries.size() ? entries[index] : QString();
}

}  // namespace

MainWindowPreset StoredConnection() {
  MainWindowPreset preset;
  // Returns before the settings are opened, so nothing stored can reach the preset.
  if (ui::StoredValuesIgnored()) return preset;
  auto settings = ui::OpenStoredSettings();
  settings->beginGroup(QStringLiteral("connection"));
  preset.interfaceChoice = Entry(*settings, QStringLiteral("interface"), INTERFACES, preset.interfaceChoice);
  preset.comIndex = Entry(*settings, QStringLiteral("comPort"), COM_PORTS, preset.comIndex);
  preset.lptIndex = Entry(*settings, QStringLiteral("lptPort"), LPT_PORTS, preset.lptIndex);
  preset.baudIndex = Entry(*settings, QStringLiteral("baudRate"), BAUD_RATES, preset.baudIndex);
  preset.dataBitsIndex = Entry(*settings, QStringLiteral("dataBits"), DATA_BITS, preset.dataBitsIndex);
  preset.parityIndex = Entry(*settings, QStringLiteral("parity"), PARITIES, preset.parityIndex);
  preset.stopBitsIndex = Entry(*settings, QStringLiteral("stopBits"), STOP_BITS, preset.stopBitsIndex);
  // Trimming removes line feeds at the ends only; the check below refuses one left inside.
  const QString address = settings->value(QStringLiteral("address")).toString().trimmed();
  // An address is a host name or number, never more than a line.
  if (!address.isEmpty() && address.size() <= 255 && !address.contains(QLatin1Char('\n')))
    preset.address = address.toStdString();
  bool ok = false;
  const int tcpPort = settings->value(QStringLiteral("tcpPort")).toInt(&ok);
  // Text that is no number clears ok; 0 and 65536 are numbers but no usable port, so the default
  // stays.
  if (ok && tcpPort >= 1 && tcpPort <= 65535) preset.tcpPort = tcpPort;
  return preset;
}

// Writes every field whichever interface is chosen, so the serial settings are still there after
// an Ethernet connection. Group and keys must match those StoredConnection reads.
void StoreConnection(const MainWindowPreset& preset) {
  auto settings = ui::OpenStoredSettings();
  settings->beginGroup(QStringLiteral("connection"));
  settings->setValue(QStringLiteral("interface"), At(INTERFACES, preset.interfaceChoice));
  settings->setValue(QStringLiteral("comPort"), At(COM_PORTS, preset.comIndex));
  settings->setValue(QStringLiteral("lptPort"), At(LPT_PORTS, preset.lptIndex));
  settings->setValue(QStringLiteral("baudRate"), At(BAUD_RATES, preset.baudIndex));
  settings->setValue(QStringLiteral("dataBits"), At(DATA_BITS, preset.dataBitsIndex));
  settings->setValue(QStringLiteral("parity"), At(PARITIES, preset.parityIndex));
  settings->setValue(QStringLiteral("stopBits"), At(STOP_BITS, preset.stopBitsIndex));
  settings->setValue(QStringLiteral("address"), QString::fromStdString(preset.address));
  settings->setValue(QStringLiteral("tcpPort"), preset.tcpPort);
}

}  // namespace tagwright
