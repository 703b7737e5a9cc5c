// A pair of up and down arrows bound to a text box: each click reads the number the box holds (text that
// is no number counts as the lower end of the range), steps it and writes the whole number back within
// the range. Unbound, it only reports its clicks.
#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace velmoraui::editors {

class SpinButton : public QWidget {
public:
  explicit SpinButton(QWidget* parent = nullptr);

  /// Binds the arrows to a box with a step and a range.
  void Bind(QLineEdit* box, double step, double minimum, double maximum);
  /// Called on each click with +1 (up) or -1 (down) instead of stepping a bound box.
  void SetClickHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
  void UpClick();
  void DownClick();
  QToolButton& UpButton() const noexcept { return *up_; }
  QToolButton& DownButton() const noexcept { return *down_; }

private:
  void Step(int direction);

  QLineEdit* box_ = nullptr;
  double step_ = 1, minimum_ = 0, maximum_ = 100;
  std::function<void(int)> handler_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace velmoraui::editors
