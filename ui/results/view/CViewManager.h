// The named view tabs of one view kind (plots, tables or reports): each tab is a `CView` with its display
// control as the page, its 40 channel slots and its X channel; the manager keeps them in step with a
// QTabWidget, asks for a redraw when the user switches tabs and keeps the tabs in the kind's view
// definitions file in the engine's settings folder.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "results/ViewDefinitions.h"

class QTabWidget;
class QWidget;

namespace velmoraui {

class COutputChannels;
class CViewManager;

/// One view tab: its name (the tab's caption), display control, channel slots and X channel.
class CView {
public:
  CView(std::string name, QWidget* displayControl);

  const std::string& Name() const noexcept { return name_; }
  QWidget* DisplayControl() const noexcept { return control_; }
  /// A copy of the 40 channel slots (slot 1 first, "" empty).
  ViewSlots ChannelNames() const { return channels_; }
  void SetChannelNames(const ViewSlots& names) { channels_ = names; }
  /// Short name of the X channel.
  const std::string& OrdinateChannel() const noexcept { return ordinate_; }
  void SetOrdinateChannel(std::string name) { ordinate_ = std::move(name); }
  /// True when the display control is a plot (which always zooms).
  bool SupportsZoom() const;

private:
  friend class CViewManager;
  std::string name_;
  QWidget* control_ = nullptr;
  ViewSlots channels_;
  std::string ordinate_;
};

/// How a failure inside the file's read or write is reported: the procedure's name and the error.
using ViewReportHook = std::function<void(const std::string& procedure, const platform::Error& error)>;

class CViewManager : public QObject {
  Q_OBJECT

public:
  /// Makes a new display control of this kind, unparented (the tab widget takes it as a page).
  using ControlFactory = std::function<QWidget*()>;

  /// A manager over `tabs` whose controls `makeControl` makes, with its file named by `filePrefix` in the
  /// folder `settingsFolder` answers (ending with a separator). Channel names are checked in `channels`.
  CViewManager(QTabWidget& tabs, ControlFactory makeControl, std::string filePrefix, COutputChannels& channels,
               std::function<std::string()> settingsFolder, QObject* parent = nullptr);
  ~CViewManager() override;

  /// Binds the first tab: its caption and page when the widget has one, else a tab "View 1" with a new
  /// control; channel "SP" in slot 1, X channel "LDIS".
  void Init();

  CView& CurrentView() const;
  int CurrentViewIndex() const;
  /// The number of tabs, and the view of tab `index` (0-based, in tab order).
  int Count() const noexcept { return static_cast<int>(views_.size()); }
  CView& View(int index) const { return *views_.at(static_cast<std::size_t>(index)); }

  /// Adds a tab "View k" (the smallest free k) with a new control, makes it current, asks for a redraw.
  CView& ViewAdd();
  /// Removes the current tab and its control; refused on the first tab ("Cannot remove first tab").
  bool ViewRemove(std::string& failMsg);
  /// Renames the current view; false for an unchanged or empty name, and with "Name already exists" when
  /// another tab carries the name (without regard to case).
  bool ViewRename(const std::string& newName, std::string& failMsg);
  /// Empties the slots of channels the current event does not produce (unknown names too) and sets the
  /// X channel to "LDIS" when it is such a channel.
  void RemoveInvalidChannels();
  /// Reads the view definitions file; a missing, other-version or damaged file changes nothing. A file that
  /// is there but cannot be read is reported once (naming it and why) and kept: DataWrite leaves it.
  void DataRead();
  /// Writes the view definitions file; the earlier file stays unless the new one was written whole, and a
  /// file the last DataRead could not read is never replaced.
  void DataWrite();
  /// The definitions file's path.
  std::string FilePath() const;

  void SetReporter(ViewReportHook report) { report_ = std::move(report); }

signals:
  /// Asks the display refresh to draw the current view.
  void RefreshRequested();

private:
  void OnSwitch(int index);
  bool IsNameUnique(const std::string& name, int exceptTab) const;
  /// The tabs' names in tab order.
  std::vector<std::string> Names() const;
  /// Adds a view of the name behind the others without making it current; its index.
  std::size_t AppendView(const std::string& name);
  void SetCaption(int tab, const std::string& name);
  void ReportError(const std::string& procedure);

  QTabWidget& tabs_;
  ControlFactory makeControl_;
  std::string prefix_;
  COutputChannels& channels_;
  std::function<std::string()> settingsFolder_;
  std::vector<std::unique_ptr<CView>> views_;  ///< in tab order
  bool adding_ = false;
  bool switching_ = false;
  /// The file the last DataRead found but could not read, kept as it is (empty: none).
  std::string keptFile_;
  ViewReportHook report_;
};

}  // namespace velmoraui
