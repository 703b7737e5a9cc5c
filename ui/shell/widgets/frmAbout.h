// frmAbout: the splash window at start-up (shown for its time, not dismissable) and the about box of the
// Help menu (closed by a key or a click). While it is shown the window handed in stays disabled.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace velmoraui {

class frmAbout : public QWidget {
  Q_OBJECT

public:
  /// A window over `owner` (may be none), centred on it when it is shown, else on the screen.
  explicit frmAbout(QWidget* owner = nullptr);
  ~frmAbout() override;

  /// Fills and shows the window without blocking: the timer closes it after `showMilliseconds` (0: no timer);
  /// a key or a click closes it only when `canBeDismissed`; `formToDisable` (may be none) stays disabled
  /// until the window closes.
  void Load(int showMilliseconds, bool canBeDismissed, QWidget* formToDisable);
  /// Enables the kept form again, forgets it and closes the window; nothing when it is not loaded.
  void Unload();
  /// Whether the window is loaded (shown and not yet unloaded).
  bool IsLoaded() const noexcept { return loaded_; }
  /// Runs the event loop until the window has closed (at once when it is not loaded).
  void WaitUntilClosed();

  bool CanBeDismissed() const noexcept { return canBeDismissed_; }
  QLabel* VersionLabel() const noexcept { return version_; }
  QLabel* BuildLabel() const noexcept { return build_; }
  QLabel* LegalLabel() const noexcept { return legal_; }
  QLabel* ProductLabel() const noexcept { return product_; }
  QWidget* Picture() const noexcept { return picture_; }
  const QTimer& Timer() const noexcept { return timer_; }

signals:
  /// The window was unloaded (by its timer, a key or click, or a message box about to show).
  void Closed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void DismissByUser();

  QLabel* product_;
  QLabel* version_;
  QLabel* build_;
  QLabel* legal_;
  QWidget* picture_;
  QWidget* logo_;
  QTimer timer_;
  QPointer<QWidget> owner_;
  QPointer<QWidget> disabled_;
  bool canBeDismissed_ = false;
  bool loaded_ = false;
};

}  // namespace velmoraui
