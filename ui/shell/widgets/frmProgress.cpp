// The progress window.
#include "shell/widgets/frmProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/Caught.h"
#include "shell/SmallWindows.h"

namespace velmoraui {

// CustomizeWindowHint with only the title hint leaves a title bar without a close button, so the
// user leaves through Cancel or Escape.
frmProgress::frmProgress(std::function<void()> cancelRun, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), cancelRun_(std::move(cancelRun)) {
  setObjectName("frmProgress");
  setWindowTitle("Velmora Progress");
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for three lines of status so the window does not jump while texts come and go.
  status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 3);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setDefault(true);
  cancel_->setAutoDefault(true);
  // QDialog turns Escape into reject as well, so the key and the button share one path.
  connect(cancel_, &QPushButton::clicked, this, &frmProgress::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(status_, 1);
  layout->addLayout(buttons);
  setMinimumWidth(360);
  setSizeGripEnabled(false);
}

void frmProgress::DisplayProgress(double percent) {
  // An empty result leaves the bar alone and also skips raise, so the window comes forward only
  // when the bar is set.
  if (const std::optional<int> next = ProgressBarStep(bar_->value(), percent)) {
    bar_->setValue(*next);
    raise();
  }
}

void frmProgress::DisplayStatus(const std::string& text) {
  status_->setText(QString::fromStdString(text));
  // Paints without waiting for the event loop, so the text appears even while the run keeps this
  // thread busy.
  status_->repaint();
}

int frmProgress::Progress() const { return bar_->value(); }

QString frmProgress::Status() const { return status_->text(); }

void frmProgress::reject() {
  // Calling an empty std::function would throw, so a window without a cancel function just hides.
  if (cancelRun_) {
    try {
      cancelRun_();
    } catch (const std::exception& e) {
      // The run goes on; the window still goes away as the user asked.
      LogCaught("frmProgress.reject", e);
    }
  }
  // QDialog::reject is not called, so neither rejected nor finished is emitted; the object stays
  // and can be shown again.
  hide();
  setResult(QDialog::Rejected);
}

}  // namespace velmoraui
