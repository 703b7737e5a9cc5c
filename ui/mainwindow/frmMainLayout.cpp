// The main window's placement and pane layout: the stored placement put on the nearest screen, the pane
// layouts stored as texts, the default row heights, and the layout reset and redraw that a burst of resizes
// runs once.
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <cmath>
#include <limits>

#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainSizes.h"
#include "platform/Settings.h"
#include "results/view/ProgramViews.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"

namespace velmoraui {

using namespace main_window;

namespace {

/// A stored placement value [twips] as a 32-bit whole number; `fallback` when missing or unreadable.
int32_t StoredPlacement(const char* key, int32_t fallback) {
  try {
    if (!platform::HasSetting(kSettingsApplication, kWindowSettings, key)) return fallback;
    const std::string text = platform::GetSetting(kSettingsApplication, kWindowSettings, key, "");
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used == 0 || !std::isfinite(value)) return fallback;
    const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(std::lround(clamped));
  } catch (...) {
    return fallback;
  }
}

/// The two states of a splitter pair as one text: each state in base 64, joined by ";".
std::string JoinStates(const QSplitter& first, const QSplitter* second) {
  std::string text = first.saveState().toBase64().toStdString();
  if (second != nullptr) text += ";" + second->saveState().toBase64().toStdString();
  return text;
}

/// Gives the splitters the states of a text made by JoinStates; when any part is refused, every splitter
/// gets back the state it had, so a damaged text leaves the layout whole.
bool RestoreStates(const std::string& text, QSplitter& first, QSplitter* second) {
  if (text.empty()) return false;
  const std::size_t cut = text.find(';');
  if ((second != nullptr) != (cut != std::string::npos)) return false;
  const QByteArray a = QByteArray::fromBase64(QByteArray::fromStdString(text.substr(0, cut)),
                                              QByteArray::AbortOnBase64DecodingErrors);
  const QByteArray b = second != nullptr ? QByteArray::fromBase64(QByteArray::fromStdString(text.substr(cut + 1)),
                                                                  QByteArray::AbortOnBase64DecodingErrors)
                                         : QByteArray();
  if (a.isEmpty() || (second != nullptr && b.isEmpty())) return false;
  const QByteArray keepFirst = first.saveState();
  const QByteArray keepSecond = second != nullptr ? second->saveState() : QByteArray();
  bool ok = first.restoreState(a);
  if (ok && second != nullptr) ok = second->restoreState(b);
  // A state for another number of panes restores but lays the grid out wrongly: refused too.
  if (ok && (first.count() != 2 || (second != nullptr && second->count() != 3))) ok = false;
  if (!ok) {
    first.restoreState(keepFirst);
    if (second != nullptr) second->restoreState(keepSecond);
  }
  return ok;
}

}  // namespace

void frmMain::ApplyPlacement() {
  const int32_t left = StoredPlacement("MainLeft", 0);
  const int32_t top = StoredPlacement("MainTop", 0);
  const int32_t width = StoredPlacement("MainWidth", kDefaultWidth);
  const int32_t height = StoredPlacement("MainHeight", kDefaultHeight);
  QRect frame(left / kMainTwipsPerPixel, top / kMainTwipsPerPixel, std::max(1, width / kMainTwipsPerPixel),
              std::max(1, height / kMainTwipsPerPixel));
  // A placement from another arrangement of screens: on the screen nearest to it, and no larger.
  QRect area(0, 0, 1024, 768);
  bool onScreen = false;
  long long best = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    if (a.intersects(frame)) {
      area = a;
      onScreen = true;
      break;
    }
    const long long dx = std::max({0LL, static_cast<long long>(a.left()) - frame.right(), static_cast<long long>(frame.left()) - a.right()});
    const long long dy = std::max({0LL, static_cast<long long>(a.top()) - frame.bottom(), static_cast<long long>(frame.top()) - a.bottom()});
    if (best < 0 || dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      area = a;
    }
  }
  frame.setWidth(std::min(frame.width(), area.width()));
  frame.setHeight(std::min(frame.height(), area.height()));
  if (!onScreen || !area.contains(frame.topLeft())) {
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
  }
  // The window's inside, as Placement gives it back (its frame, where a window manager draws one, around it).
  setGeometry(frame);
  if (platform::GetSetting(kSettingsApplication, kWindowSettings, kMainMaximised, "False") == "True")
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMain::ApplyStoredLayouts() {
  SetMainLayoutText(platform::GetSetting(kSettingsApplication, kWindowSettings, kGridLayoutMain, ""));
  SetOutputLayoutText(platform::GetSetting(kSettingsApplication, kWindowSettings, kGridLayoutOutput, ""));
}

std::string frmMain::MainLayoutText() const { return JoinStates(*elaMain_, elaLeft_); }
std::string frmMain::OutputLayoutText() const { return JoinStates(*elaOutput_, nullptr); }

bool frmMain::SetMainLayoutText(const std::string& text) {
  if (!RestoreStates(text, *elaMain_, elaLeft_)) return false;
  LapInfoRowBack();
  return true;
}

bool frmMain::SetOutputLayoutText(const std::string& text) {
  if (text.empty() || text.find(';') != std::string::npos) return false;
  const QByteArray state =
      QByteArray::fromBase64(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
  if (state.isEmpty()) return false;
  const QByteArray keep = elaOutput_->saveState();
  if (!elaOutput_->restoreState(state) || elaOutput_->count() != 2) {
    elaOutput_->restoreState(keep);
    return false;
  }
  return true;
}

std::optional<WindowPlacement> frmMain::Placement() const {
  if (isMinimized()) return std::nullopt;
  // Maximised, the window keeps the placement it goes back to; that it is maximised is kept beside it.
  const QRect g = isMaximized() ? normalGeometry() : geometry();
  if (!g.isValid()) return std::nullopt;
  WindowPlacement p;
  p.left = static_cast<float>(static_cast<int64_t>(g.x()) * kMainTwipsPerPixel);
  p.top = static_cast<float>(static_cast<int64_t>(g.y()) * kMainTwipsPerPixel);
  p.width = static_cast<float>(static_cast<int64_t>(g.width()) * kMainTwipsPerPixel);
  p.height = static_cast<float>(static_cast<int64_t>(g.height()) * kMainTwipsPerPixel);
  return p;
}

void frmMain::ResetGrids() {
  try {
    platform::DeleteSetting(kSettingsApplication, kWindowSettings, kGridLayoutMain);
  } catch (const std::exception& e) {
    LogCaught("frmMain.ResetGrids", e);
  }
  try {
    platform::DeleteSetting(kSettingsApplication, kWindowSettings, kGridLayoutOutput);
  } catch (const std::exception& e) {
    LogCaught("frmMain.ResetGrids", e);
  }
  // The rows get their default heights; what is left over goes to the rows around them.
  const auto total = [](const QSplitter& grid) {
    int sum = 0;
    for (int size : grid.sizes()) sum += size;
    return sum;
  };
  const int leftTotal = std::max(1, total(*elaLeft_));
  const int fixed = Px(kEventRowHeight) + Px(kLapInfoHeight) + Px(kTrackMapRowHeight);
  const int spare = std::max(0, leftTotal - fixed);
  elaLeft_->setSizes({Px(kEventRowHeight) + spare / 2, Px(kLapInfoHeight), Px(kTrackMapRowHeight) + spare - spare / 2});
  const int outputTotal = std::max(1, total(*elaOutput_));
  elaOutput_->setSizes({std::max(1, outputTotal - Px(kRunLogHeight)), Px(kRunLogHeight)});
  ResetUI(true);
}

void frmMain::ScheduleLayoutReset() {
  if (layoutResetPending_) return;
  layoutResetPending_ = true;
  QTimer::singleShot(0, this, [this] {
    layoutResetPending_ = false;
    try {
      // The lap information keeps its height whatever the window's.
      if (layoutsApplied_) LapInfoRowBack();
      ResetUI(true);
      // The reset's redraw joins this one.
      if (redrawPending_) Redraw();
    } catch (const std::exception& e) {
      LogCaught("frmMain.ScheduleLayoutReset", e);
    }
  });
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The panes lay themselves out again: the track map is drawn at its new size and the view redrawn, once
  // for a burst of resizes.
  if (isMinimized()) return;
  ScheduleLayoutReset();
}

void frmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The stored pane layouts are given to the panes once they have their sizes in the window as it opens:
  // given earlier, the rows would be fitted to a window of no size.
  if (layoutsApplied_ || event->spontaneous()) return;
  layoutsApplied_ = true;
  try {
    ApplyStoredLayouts();
  } catch (const std::exception&) {
    return;  // stored layouts that cannot be given leave the panes as the window opened them
  }
}

void frmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !isMinimized()) ScheduleLayoutReset();
}

void frmMain::ScheduleRedraw() {
  if (redrawPending_) return;
  redrawPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (redrawPending_) Redraw();
  });
}

void frmMain::Redraw() {
  redrawPending_ = false;
  if (isMinimized() || !views_) return;
  ++redraws_;
  try {
    views_->RefreshDisplay(0);
  } catch (const std::exception& e) {
    // The refresh has reported its problem.
    LogCaught("frmMain.Redraw", e);
  }
}

}  // namespace velmoraui
