// The warning dialog: report box in a fixed-pitch font, Yes and No.
#include "shell/widgets/frmWarn.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/AppSetting.h"

namespace velmoraui {

namespace {

// The pair is replaced before the lone carriage return, since the other order would turn each CR
// LF into two line breaks. "a\r\nb\rc" comes out as three lines.
QString LinesOf(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

}  // namespace

frmWarn::frmWarn(QWidget* parent) : QDialog(parent) {
  setObjectName("frmWarn");
  setWindowTitle(QString::fromUtf8(kProductName));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  // The texts name files and fields the user wrote: shown as they are, never read as markup.
  top_ = new QLabel(this);
  top_->setTextFormat(Qt::PlainText);
  top_->setWordWrap(true);
  report_ = new QPlainTextEdit(this);
  report_->setReadOnly(true);
  report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont mono("Courier New", 8);
  mono.setStyleHint(QFont::Monospace);
  report_->setFont(mono);
  bottom_ = new QLabel(this);
  bottom_->setTextFormat(Qt::PlainText);
  bottom_->setWordWrap(true);
  yes_ = new QPushButton("&Yes", this);
  no_ = new QPushButton("&No", this);
  // Return answers No unless another button has the focus, and Escape also ends in
  // QDialog::reject, so using the data anyway takes a deliberate choice.
  no_->setDefault(true);
  // The flag is set before accept() ends the modal loop, so it already holds when Load returns.
  connect(yes_, &QPushButton::clicked, this, [this] {
    applyAnyway_ = true;
    accept();
  });
  connect(no_, &QPushButton::clicked, this, &QDialog::reject);
  auto* head = new QHBoxLayout;
  head->addWidget(icon, 0, Qt::AlignTop);
  head->addWidget(top_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(yes_);
  buttons->addWidget(no_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(report_, 1);
  layout->addWidget(bottom_);
  layout->addLayout(buttons);
  resize(480, 320);
}

// The answer is cleared with each new text because the No path leaves the flag alone: in a dialog
// shown twice, an earlier Yes would otherwise outlive a later No.
void frmWarn::Fill(const std::string& topText, const std::string& bottomText, const std::string& reportText) {
  applyAnyway_ = false;
  top_->setText(LinesOf(topText));
  bottom_->setText(LinesOf(bottomText));
  report_->setPlainText(LinesOf(reportText));
}

// Blocks until the user answers. The result of exec() is dropped, so callers read ApplyAnyway()
// afterwards.
void frmWarn::Load(const std::string& topText, const std::string& bottomText, const std::string& reportText) {
  Fill(topText, bottomText, reportText);
  exec();
}

}  // namespace velmoraui
