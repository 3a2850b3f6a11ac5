// The floor of the start-up benchmark: the smallest Qt Widgets program that
// maps a window with a label and a button, as the main window is a dialog
// of labels and buttons.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Hello, world")));
  layout->addWidget(new QPushButton(QStringLiteral("Exit")));
  window.show();
  return app.exec();
}
