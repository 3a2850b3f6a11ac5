#include "ui/services.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include "ui/stored_settings.h"

namespace tagwright::ui {
namespace {

class QtMessageService : public MessageService {
 public:
  int Show(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
           MessageButtons buttons) override {
    return ShowWithDetail(owner, text, QString(), title, icon, buttons);
  }
  int ShowWithDetail(QWidget* owner, const QString& text, const QString& detail, const QString& title, MessageIcon icon,
                     MessageButtons buttons) override {
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(text);
    if (!detail.isEmpty()) {
      box.setInformativeText(detail);
      // Room for a device path on one line, and a reason that can be
      // copied into a support request.
      if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setMinimumWidth(420);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      }
    }
    switch (icon) {
      case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
      case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
      case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
      case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
      case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
      case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
      case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case MessageButtons::SaveDiscardCancel:
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Yes: return RESULT_YES;
      case QMessageBox::No: return RESULT_NO;
      case QMessageBox::Save: return RESULT_SAVE;
      case QMessageBox::Discard: return RESULT_DISCARD;
      case QMessageBox::Cancel: return RESULT_CANCEL;
      default: return RESULT_OK;
    }
  }
};

class QtFileDialogService : public FileDialogService {
 public:
  std::optional<QString> GetSaveFileName(QWidget* owner, const QString& initialName, const QString& filter) override {
    QString name = QFileDialog::getSaveFileName(owner, QString(), FileDialogStart(owner, initialName),
                                                QtFilterFromList(filter), nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return std::nullopt;
    RememberFileDialogFolder(owner, name);
    return name;
  }
  std::optional<QString> GetOpenFileName(QWidget* owner, const QString& initialName, const QString& filter) override {
    QString name =
        QFileDialog::getOpenFileName(owner, QString(), FileDialogStart(owner, initialName), QtFilterFromList(filter));
    if (name.isEmpty()) return std::nullopt;
    RememberFileDialogFolder(owner, name);
    return name;
  }
};

// Each window's chooser has a folder of its own, named by the window's class.
QString FolderKey(const QWidget* owner) {
  const QWidget* window = owner ? owner->window() : nullptr;
  return QStringLiteral("folders/%1")
      .arg(window
               ? QString::fromLatin1(window->metaObject()->className()).replace(QLatin1String("::"), QLatin1String("."))
               : QStringLiteral("none"));
}

// Fetches the application's clipboard on each call, so a QGuiApplication must exist by then.
class QtClipboard : public ClipboardService {
 public:
  QString Text() override { return QGuiApplication::clipboard()->text(); }
  void SetText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

class QtModalRunner : public ModalRunner {
 public:
  int Run(QDialog& dialog) override { return dialog.exec(); }
};

// The single mutable table behind all accessors, built on first use. It is returned by reference
// because ScopedServices writes to it.
Services& Current() {
  static QtMessageService messages;
  static QtFileDialogService files;
  static QtClipboard clipboard;
  static QtModalRunner modal;
  static Services services{&messages, &files, &clipboard, &modal};
  return services;
}

}  // namespace

MessageService& Messages() { return *Current().messages; }
FileDialogService& Files() { return *Current().files; }
ClipboardService& Clipboard() { return *Current().clipboard; }
ModalRunner& Modal() { return *Current().modal; }

// Copies the whole table before changing it, then takes over the non-null members only: a
// replacement that sets just messages leaves files, clipboard and modal as they were. The
// replacements are not owned and must outlive this object.
ScopedServices::ScopedServices(const Services& replacement) : saved_(Current()) {
  Services& current = Current();
  if (replacement.messages) current.messages = replacement.messages;
  if (replacement.files) current.files = replacement.files;
  if (replacement.clipboard) current.clipboard = replacement.clipboard;
  if (replacement.modal) current.modal = replacement.modal;
}

// Puts back all four pointers, changed or not, so nested scopes must end in reverse order of
// creation.
ScopedServices::~ScopedServices() { Current() = saved_; }

int ShowInformation(QWidget* owner, const QString& text) {
  return Messages().Show(owner, text, QStringLiteral("Information"), MessageIcon::Information);
}
int ShowExchangeFailure(QWidget* owner, const QString& text) {
  return Messages().Show(owner, text, QStringLiteral("Warnning"), MessageIcon::Exclamation);
}
int ShowWarning(QWidget* owner, const QString& text) {
  return Messages().Show(owner, text, QStringLiteral("Warning"), MessageIcon::Exclamation);
}
int ShowError(QWidget* owner, const QString& text) {
  return Messages().Show(owner, text, QStringLiteral("Error"), MessageIcon::Error);
}
int ShowPlain(QWidget* owner, const QString& text) {
  return Messages().Show(owner, text, APPLICATION_NAME, MessageIcon::None);
}
// The box's result is dropped, since either box offers only Ok.
void ReportOutcome(QWidget* owner, bool success, const QString& successText, const QString& failureText) {
  if (success)
    ShowInformation(owner, successText);
  else
    ShowExchangeFailure(owner, failureText);
}

QString FileDialogStart(const QWidget* owner, const QString& initialName) {
  if (QFileInfo(initialName).isAbsolute()) return initialName;
  const QString folder = StoredValue(FolderKey(owner)).toString();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return initialName;
  return initialName.isEmpty() ? folder : QDir(folder).filePath(initialName);
}

void RememberFileDialogFolder(const QWidget* owner, const QString& chosenFile) {
  StoreValue(FolderKey(owner), QFileInfo(chosenFile).absolutePath());
}

QString QtFilterFromList(const QString& filterList) {
  // "All files(*.*)|*.*|Text files(*.txt)|*.txt||": pairs of a description
  // and its patterns. "*.*" means every file, which Qt writes as "*".
  QStringList parts = filterList.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString patterns = parts[i + 1];
    if (description.isEmpty() && patterns.isEmpty()) break;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
    // A description that shows its patterns already ("PCX files (*.pcx)")
    // gets them once, in the form Qt matches by.
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    description.remove(shownPatterns);
    filters << QStringLiteral("%1 (%2)").arg(description, patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

// Maps each byte to the character with the same code, 0 to 255. Passing the size keeps zero bytes
// inside the string.
QString FromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The reverse of FromBytes. Characters above U+00FF have no Latin-1 byte and do not survive the
// trip.
std::string ToBytes(const QString& text) {
  QByteArray latin = text.toLatin1();
  return std::string(latin.constData(), static_cast<size_t>(latin.size()));
}

WaitCursor::WaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
}

}  // namespace tagwright::ui
