// The splash and about window: product, version and build on a white top panel, the picture in the
// middle, the legal notice and the maker's mark on a white bottom panel, all on black.
#include "shell/widgets/frmAbout.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/SmallWindows.h"

namespace velmoraui {

namespace {

// 7470 by 4485 twips at 15 twips per pixel.
constexpr int kWidth = 498;
constexpr int kHeight = 299;

/// The main picture: a circuit's outline over an evening sky.
class AboutPicture : public QWidget {
public:
  using QWidget::QWidget;

protected:
  // The curve's points are fractions of the widget's size, so the outline stretches with the
  // picture. The last curve ends on the starting point (0.12, 0.70), which closes the loop without
  // closeSubpath.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(12, 24, 48));
    sky.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(rect(), sky);
    const double w = width(), h = height();
    QPainterPath track;
    track.moveTo(0.12 * w, 0.70 * h);
    track.cubicTo(0.10 * w, 0.20 * h, 0.45 * w, 0.15 * h, 0.55 * w, 0.35 * h);
    track.cubicTo(0.62 * w, 0.50 * h, 0.80 * w, 0.15 * h, 0.90 * w, 0.35 * h);
    track.cubicTo(0.98 * w, 0.55 * h, 0.85 * w, 0.85 * h, 0.60 * w, 0.80 * h);
    track.cubicTo(0.40 * w, 0.76 * h, 0.20 * w, 0.95 * h, 0.12 * w, 0.70 * h);
    p.setPen(QPen(QColor(230, 230, 230), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(track);
    // The same path is stroked again with a 2 pixel pen over the 6 pixel one, which leaves about 2
    // pixels of the light line on either side of the red.
    p.setPen(QPen(QColor(220, 40, 30), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(track);
  }
};

/// The maker's mark: two slanted bars.
class MakerMark : public QWidget {
public:
  using QWidget::QWidget;
  // The bottom layout gives the mark no stretch, so this hint sets its width; the bars use 6 to 36
  // of the 44 pixels.
  QSize sizeHint() const override { return {44, 24}; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 30));
    const double h = height();
    // Each bar's top edge sits 8 pixels right of its bottom edge. With i = 1, x is 20: the top
    // runs from 28 to 36 and the bottom from 20 to 28.
    for (int i = 0; i < 2; ++i) {
      const double x = 6 + i * 14;
      p.drawPolygon(QPolygonF({QPointF(x + 8, 2), QPointF(x + 16, 2), QPointF(x + 8, h - 2), QPointF(x, h - 2)}));
    }
  }
};

// A plain child widget paints no background of its own, hence the auto fill. Labels placed inside
// inherit this palette, so their text is black on white although the window itself is black.
QWidget* WhitePanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(pal);
  return panel;
}

QLabel* PlainLabel(QWidget* parent, const QFont& font, Qt::Alignment align) {
  auto* label = new QLabel(parent);
  // A label left to detect the format would render text that looks like markup as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setAlignment(align);
  return label;
}

QFont FontOf(const char* family, double points, bool bold) {
  QFont f(family);
  // The sizes in use are fractional (19.5, 20.25 and 7.5 points), which the integer setPointSize
  // could not hold.
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

}  // namespace

// A window of its own rather than a child of its owner: the owner is disabled while it shows, and a child
// window of a disabled widget would take no key or click.
frmAbout::frmAbout(QWidget* owner) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), owner_(owner) {
  setObjectName("frmAbout");
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);

  QWidget* top = WhitePanel(this);
  product_ = PlainLabel(top, FontOf("Arial Black", 19.5, true), Qt::AlignLeft | Qt::AlignVCenter);
  version_ = PlainLabel(top, FontOf("Arial Black", 20.25, true), Qt::AlignRight | Qt::AlignVCenter);
  build_ = PlainLabel(top, FontOf("Arial", 7.5, false), Qt::AlignRight | Qt::AlignTop);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(12, 4, 12, 4);
  topLayout->addWidget(product_, 1);
  auto* versionColumn = new QVBoxLayout;
  versionColumn->setSpacing(0);
  versionColumn->addWidget(version_);
  versionColumn->addWidget(build_);
  topLayout->addLayout(versionColumn);

  picture_ = new AboutPicture(this);
  picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  QWidget* bottom = WhitePanel(this);
  legal_ = PlainLabel(bottom, FontOf("Arial", 7.5, false), Qt::AlignLeft | Qt::AlignVCenter);
  legal_->setWordWrap(true);
  logo_ = new MakerMark(bottom);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(12, 4, 12, 4);
  bottomLayout->addWidget(legal_, 1);
  bottomLayout->addWidget(logo_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(picture_, 1);
  layout->addWidget(bottom);

  // The panels and the picture cover the window, so a click lands on one of these children first.
  // The filter catches it there, and the whole surface reacts alike; a widget added later has to
  // join this list.
  for (QWidget* w : {static_cast<QWidget*>(product_), static_cast<QWidget*>(version_),
                     static_cast<QWidget*>(build_), static_cast<QWidget*>(legal_), picture_, logo_, top, bottom})
    w->installEventFilter(this);

  // The texts are read once, here; Load does not read them again.
  const AboutTexts texts = ProgramAboutTexts();
  product_->setText(QString::fromStdString(texts.productName));
  version_->setText(QString::fromStdString(texts.version));
  build_->setText(QString::fromStdString(texts.build));
  legal_->setText(QString::fromStdString(texts.legalNotice));

  timer_.setSingleShot(true);
  // The timer goes straight to Unload and not through DismissByUser, so a window the user cannot
  // dismiss still closes on time.
  connect(&timer_, &QTimer::timeout, this, &frmAbout::Unload);
}

frmAbout::~frmAbout() {
  timer_.stop();
  // A window destroyed while still loaded gives the form back here. The QPointer reads null if the
  // form was destroyed first.
  if (disabled_) disabled_->setEnabled(true);
}

void frmAbout::Load(int showMilliseconds, bool canBeDismissed, QWidget* formToDisable) {
  canBeDismissed_ = canBeDismissed;
  // Load may be called again while the window is up. A different form kept from the earlier call
  // is enabled before it is forgotten, or nothing here would enable it later.
  if (disabled_ && disabled_ != formToDisable) disabled_->setEnabled(true);
  disabled_ = formToDisable;
  if (disabled_) disabled_->setEnabled(false);
  picture_->setCursor(canBeDismissed ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // A timer left from an earlier Load must not close this showing early. With a time of 0 or less
  // none is started, and the window stays until it is dismissed or Unload is called.
  timer_.stop();
  if (showMilliseconds > 0) {
    timer_.setInterval(showMilliseconds);
    timer_.start();
  }
  if (owner_ && owner_->isVisible()) {
    // An owner frame at (100, 100) of 800 by 600 has its centre at (499, 399); less (249, 149) the
    // window goes to (250, 250).
    move(owner_->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  loaded_ = true;
  show();
  raise();
  activateWindow();
  setFocus();
  // Load returns without running the event loop, so the window is painted now and does not wait
  // for the caller to get back to one.
  repaint();
}

void frmAbout::Unload() {
  timer_.stop();
  // The form is enabled before the window hides, since a disabled window cannot take over the
  // activation that hiding gives up.
  if (disabled_) disabled_->setEnabled(true);
  disabled_ = nullptr;
  // The flag is cleared before the signal, so a slot of Closed already sees IsLoaded false, and a
  // second Unload emits nothing.
  const bool wasLoaded = loaded_;
  loaded_ = false;
  hide();
  if (wasLoaded) emit Closed();
}

void frmAbout::WaitUntilClosed() {
  // Without a loaded window no Closed would come, and the loop below would not quit.
  if (!loaded_) return;
  QEventLoop loop;
  connect(this, &frmAbout::Closed, &loop, &QEventLoop::quit);
  loop.exec();
}

void frmAbout::DismissByUser() {
  if (canBeDismissed_) Unload();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    DismissByUser();
    // The click is consumed even when the window may not be dismissed, so it does not travel on to
    // the parent widgets.
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    DismissByUser();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The event is not examined, so any key press counts, a modifier key on its own included.
void frmAbout::keyPressEvent(QKeyEvent*) { DismissByUser(); }

void frmAbout::mousePressEvent(QMouseEvent*) { DismissByUser(); }

}  // namespace velmoraui
