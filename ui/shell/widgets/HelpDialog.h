// A dialog with a help topic: F1 anywhere in it shows the topic, as its Help button does.
#pragma once

#include <QDialog>
#include <QKeyEvent>

namespace velmoraui {

class HelpDialog : public QDialog {
public:
  using QDialog::QDialog;

protected:
  /// Shows the dialog's help topic.
  virtual void Help() = 0;

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F1) {
      Help();
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }
};

}  // namespace velmoraui
