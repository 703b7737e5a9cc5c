// The main window's panes and status bar: the status bar's panels by key, the event and history tabs, the
// lap information with the description label behind it, the track map, the three rows of view tabs and
// the run log, and what the command state shows of them.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "control/SimControl.h"
#include "editors/framework/VelmoraEventTree.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainSizes.h"
#include "results/view/CViewManager.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/StartMain.h"
#include "utilities/CLog.h"

namespace velmoraui {

using namespace main_window;

// Fills panels_, which ResetStatusBar, StatusMessage and ShowLapTime read with at(). That throws
// on a missing key, so the bar has to be built before any of them runs.
void frmMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("staStatusBar");
  bar->setSizeGripEnabled(false);
  bar->setMinimumHeight(Px(330));
  struct Row {
    const char* key;
    const char* toolTip;
    int minimum;
  };
  // A minimum of 0 means that no minimum width is set, so the project folder panel is sized by its
  // text alone.
  const Row rows[] = {{"status", "General status messages", kStatusPanelMin},
                      {"time", "Last lap time", kTimePanelMin},
                      {"speed", "Last average speed", kTimePanelMin},
                      {"projectfolder", "Project Folder", 0},
                      {"warning", "", kWarningPanelWidth}};
  for (const Row& row : rows) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString("panel-") + row.key);
    panel->setTextFormat(Qt::PlainText);
    panel->setToolTip(QString::fromUtf8(row.toolTip));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (row.minimum > 0) panel->setMinimumWidth(Px(row.minimum));
    // Only the status panel stretches, so long messages get the spare width. The permanent panels
    // stay at the right-hand end, and Qt does not cover them with temporary messages.
    if (std::string(row.key) == "status") bar->addWidget(panel, 1);
    else bar->addPermanentWidget(panel);
    // Every panel reports its events to eventFilter, which acts on the warning panel's
    // double-click and passes the rest on.
    panel->installEventFilter(this);
    panels_[row.key] = panel;
  }
  QLabel* warning = panels_["warning"];
  warning->setFixedWidth(Px(kWarningPanelWidth));
  warning->setAlignment(Qt::AlignCenter);
}

// Builds nested splitters: elaMain_ holds the left column and the output column, and each of these
// holds its own rows. A widget made with a splitter as its parent becomes that splitter's next
// pane, so the order of creation fixes the indexes that setSizes, setStretchFactor and
// LapInfoRowBack rely on. In elaLeft_ these are 0 for the event tabs, 1 for the lap information
// and 2 for the track map.
void frmMain::BuildPanes() {
  elaMain_ = new QSplitter(Qt::Horizontal, this);
  elaMain_->setObjectName("elaMain");
  elaMain_->setChildrenCollapsible(false);
  setCentralWidget(elaMain_);

  elaLeft_ = new QSplitter(Qt::Vertical, elaMain_);
  elaLeft_->setObjectName("elaMainLeft");
  elaLeft_->setChildrenCollapsible(false);

  tabEvent_ = new QTabWidget(elaLeft_);
  tabEvent_->setObjectName("tabEvent");
  // Made without a parent; addTab below hands the tree and the history to the tab widget, which
  // then owns them.
  eventTree_ = new editors::VelmoraEventTree(program_.App());
  eventTree_->setObjectName("VelmoraEventTree1");
  history_ = new VelmoraHistory(program_.History());
  history_->setObjectName("VelmoraHistory1");
  tabEvent_->addTab(eventTree_, "Current");
  tabEvent_->addTab(history_, "History");

  // The lap information, with the description label in the same place behind it.
  lapInfoPlace_ = new QStackedWidget(elaLeft_);
  picLapInfo_ = new QWidget;
  picLapInfo_->setObjectName("picLapInfo");
  picLapInfo_->setAutoFillBackground(true);
  auto* lapRow = new QHBoxLayout(picLapInfo_);
  lapRow->setContentsMargins(4, 2, 4, 2);
  const auto label = [](const char* name, const char* text, double points, bool bold) {
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    QFont font(bold ? QString() : QString("Arial"));
    if (bold) font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    l->setFont(font);
    return l;
  };
  // Makes one caption, value and delta group and stores the three labels through the reference
  // parameters, so the members are set as a side effect of the call. The labels get their parent
  // when the layouts are joined to the box.
  const auto box = [&](QLabel*& caption, const char* captionName, const char* captionText, QLabel*& value,
                       const char* valueName, QLabel*& delta, const char* deltaName) {
    auto* b = new QWidget;
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    caption = label(captionName, captionText, 8.25, true);
    value = label(valueName, "", 9.75, false);
    delta = label(deltaName, "", 8.25, false);
    // Hidden explicitly, so showing the window does not bring the caption up. ShowLapTime shows it
    // with the first read-out.
    caption->hide();
    auto* values = new QHBoxLayout;
    values->addWidget(value);
    values->addWidget(delta);
    values->addStretch(1);
    column->addWidget(caption);
    column->addLayout(values);
    return b;
  };
  QWidget* picLapTime = box(labLapTimeCaption_, "labLapTimeCaption", "Lap time:", labLapTime_, "labLapTime",
                            labLaptimeDelta_, "labLaptimeDelta");
  picLapTime->setObjectName("picLapTime");
  QWidget* picLapSpeed = box(labAverageSpeedCaption_, "labAverageSpeedCaption", "Mean speed:", labAverageSpeed_,
                             "labAverageSpeed", labAverageSpeedDelta_, "labAverageSpeedDelta");
  picLapSpeed->setObjectName("picLapSpeed");
  lapRow->addWidget(picLapTime, 1);
  lapRow->addWidget(picLapSpeed, 1);
  labDescription_ = new QLabel;
  labDescription_->setObjectName("labDescription");
  labDescription_->setTextFormat(Qt::PlainText);
  labDescription_->setFrameStyle(QFrame::Box);
  labDescription_->setWordWrap(true);
  lapInfoPlace_->addWidget(picLapInfo_);
  lapInfoPlace_->addWidget(labDescription_);
  // The current page is the only record of which of the two is shown: EventTreeNodeChanged
  // switches it and LapInfoShown compares against it.
  lapInfoPlace_->setCurrentWidget(picLapInfo_);

  trackMap_ = new VelmoraTrackMap(elaLeft_);
  trackMap_->setObjectName("VelmoraTrackMap1");

  elaOutput_ = new QSplitter(Qt::Vertical, elaMain_);
  elaOutput_->setObjectName("elaOutput");
  elaOutput_->setChildrenCollapsible(false);
  viewArea_ = new QWidget(elaOutput_);
  auto* stack = new QVBoxLayout(viewArea_);
  stack->setContentsMargins(0, 0, 0, 0);
  // The pairs hold the addresses of the members, so the loop assigns tabPlot_, tabTable_ and
  // tabReport_ themselves. All three share one layout and start hidden until ResetPanes shows the
  // one in use.
  for (auto [tabs, name] : {std::pair{&tabPlot_, "tabPlot"}, std::pair{&tabTable_, "tabTable"},
                            std::pair{&tabReport_, "tabReport"}}) {
    *tabs = new QTabWidget(viewArea_);
    (*tabs)->setObjectName(name);
    (*tabs)->hide();
    stack->addWidget(*tabs);
  }
  txtLog_ = new QPlainTextEdit(elaOutput_);
  txtLog_->setObjectName("txtLog");
  txtLog_->setReadOnly(true);
  // Without this the document would keep an undo step for the lines appended during runs.
  txtLog_->setUndoRedoEnabled(false);
  txtLog_->setLineWrapMode(QPlainTextEdit::NoWrap);

  // QSplitter shares out the space it really has in proportion to these sizes. With 2490 and 9465
  // twips the left column gets about 21 percent of the width.
  elaMain_->setSizes({Px(kLeftColumnWidth), Px(kOutputWidth)});
  elaLeft_->setSizes({Px(kEventRowHeight), Px(kLapInfoHeight), Px(kTrackMapRowHeight)});
  elaOutput_->setSizes({Px(kViewRowHeight), Px(kRunLogHeight)});
  // When the window grows, the output column takes the extra width. In the left column the event
  // tabs and the track map share the extra height, and in the output column the views take it
  // while the log keeps its own.
  elaMain_->setStretchFactor(1, 1);
  elaLeft_->setStretchFactor(0, 1);
  elaLeft_->setStretchFactor(2, 1);
  elaOutput_->setStretchFactor(0, 1);

  // The pane layout events: the lap information keeps its height, and the panes are reset (once).
  connect(elaLeft_, &QSplitter::splitterMoved, this, [this] {
    // Setting sizes from code does not emit splitterMoved, so this correction does not call itself
    // again.
    LapInfoRowBack();
    ScheduleLayoutReset();
  });
  connect(elaMain_, &QSplitter::splitterMoved, this, [this] { ScheduleLayoutReset(); });
  connect(elaOutput_, &QSplitter::splitterMoved, this, [this] { ScheduleLayoutReset(); });
}

// Gives the lap information its designed height back after a drag and keeps the total unchanged.
// If the wanted height is 50, sizes of 200, 80, 100 become 200, 50, 130, the track map taking the
// difference.
void frmMain::LapInfoRowBack() {
  QList<int> sizes = elaLeft_->sizes();
  if (sizes.size() != 3) return;
  const int want = Px(kLapInfoHeight);
  const int change = sizes[1] - want;
  if (change == 0) return;
  sizes[1] = want;
  sizes[2] += change;
  // The track map cannot go below 1 pixel, so the event tabs pay for the rest. With 50 wanted,
  // 200, 20, 10 first gives the map -20, then ends as 179, 50, 1, still 230 in all.
  if (sizes[2] < 1) {
    sizes[0] += sizes[2] - 1;
    sizes[2] = 1;
  }
  elaLeft_->setSizes(sizes);
}

void frmMain::ResetPanes() {
  const CommandState state = CommandStateOf(CommandInputsNow());
  const PaneState& p = state.panes;
  for (auto [tabs, kind] : {std::pair{tabPlot_, eViewPlots}, std::pair{tabTable_, eViewTables},
                            std::pair{tabReport_, eViewReports}}) {
    // visibleTabSet is a single value, so at most one of the three sets is shown. A hidden set
    // keeps the enabled state it last had.
    tabs->setVisible(p.visibleTabSet == kind);
    if (p.visibleTabSet == kind) tabs->setEnabled(p.tabSetEnabled);
  }
  eventTree_->setVisible(p.eventTreeVisible);
  trackMap_->setVisible(p.trackMapVisible);
  history_->setEnabled(p.historyEnabled);
}

void frmMain::ResetStatusBar() {
  const bku::CLog* log = program_.StartupLog();
  // Having no startup log counts as having no exceptions.
  const bool exceptions = log != nullptr && log->LogContainsExceptions();
  QLabel* warning = panels_.at("warning");
  warning->setPixmap(Picture(exceptions ? "lighton" : "lightoff", 16).pixmap(16, 16));
  // A pixmap does not carry its name, so the property records which picture is showing.
  warning->setProperty("picture", exceptions ? "lighton" : "lightoff");
  warning->setFixedWidth(Px(kWarningPanelWidth));
  warning->setVisible(true);
  const std::string folder = program_.HasEngine() ? program_.Engine().ProjectFolder() : std::string();
  panels_.at("projectfolder")->setText(QString::fromStdString(folder + "   "));
}

// Returns null for an unknown key, where at() would throw.
QLabel* frmMain::Panel(const std::string& key) const {
  const auto it = panels_.find(key);
  return it == panels_.end() ? nullptr : it->second;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && watched == panels_["warning"]) {
    // The run log is the run's while it goes on (as the Log command is disabled then).
    if (!engineRunning_) registry_.Run("mnuShowLog");
    // The double-click is consumed even when a run keeps the log command from being started.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Fully unzooms the first plot view, whichever view is current. It does nothing before the plots
// exist or when that view's control is not a graph.
void frmMain::ZoomReset() {
  if (!plots_ || plots_->Count() == 0) return;
  if (auto* plot = qobject_cast<VelmoraGraph*>(plots_->View(0).DisplayControl())) plot->ZoomOut(true);
}

}  // namespace velmoraui
