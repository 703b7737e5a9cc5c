// frmSweep ("Parameter Sweep"): the window that sets up and runs a parameter sweep. It holds the sweep's
// set-up (the two dimensions and the report) for the program's life, drives the sweep runner, shows the
// progress of the sweep and of each run, and shows the report grid and the sweep graph in its full
// layout. Everything it asks of the user or the program goes through hooks, so that tests drive it
// offscreen; the dialogs and the graph are hooks too.
#pragma once

#include <QDialog>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sweeps/core/SweepRunner.h"
#include "sweeps/core/SweepSetup.h"
#include "sweeps/window/SweepGridView.h"
#include "sweeps/window/SweepWindowLogic.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace velmoraui {

class CSweepParams;
class COutputChannels;
class SweepGridTableModel;

/// The sweep graph as the window reaches it: its widget (placed in the lower pane), the target the report
/// draws on (the report chooses what to show from the grid selection and keeps it up to date), copying a
/// snapshot and saving a picture (PNG or PDF by the path's extension).
struct SweepGraphHooks {
  QWidget* widget = nullptr;
  SweepGraphTarget* target = nullptr;
  std::function<void()> copy;
  std::function<bool(const std::string&)> savePicture;
};

/// What the window asks of the user and the program.
struct SweepWindowHooks {
  /// A message box (prompt, buttons-and-icon code, title) → the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
  std::function<int(const std::string&, int, const std::string&)> message;
  /// The file dialog: kind (1 open, 2 save), filter ("description|pattern"), starting folder → the chosen
  /// path, none when cancelled.
  std::function<std::optional<std::string>(int32_t, const std::string&, const std::string&)> chooseFile;
  /// Opens the help at a context.
  std::function<void(int32_t)> help;
  /// Puts a text on the clipboard.
  std::function<void(const std::string&)> clipboardText;
  /// The parameter dialog for slot i with the dimension's State text → the edited State, none when
  /// cancelled.
  std::function<std::optional<std::string>(QWidget*, int32_t, const std::string&)> editParameter;
  /// The report setup dialog with the report's State text → the edited State, none when cancelled.
  std::function<std::optional<std::string>(QWidget*, const std::string&)> editReport;
  /// The runner's hooks on the program: the run routine, the engine, the report's context.
  std::function<SweepRunHooks()> runHooks;
  /// The program-wide sweep-running and run-in-progress flags.
  std::function<bool()> sweepRunning;
  std::function<bool()> runInProgress;
  /// The engine's project folder (with or without its closing "/").
  std::function<std::string()> projectFolder;
  /// Why a file chosen to be saved may not be written (a file the program reads or keeps); empty, or no
  /// function, when it may.
  std::function<std::string(const std::string&)> outputRefusal;
  SweepGraphHooks graph;
};

class frmSweep final : public QDialog {
  Q_OBJECT

public:
  static constexpr int32_t kHelpContext = 1287;
  static constexpr const char* kSetFilter = "Sweep parameter set files (*.sps)|*.sps";
  static constexpr const char* kCsvFilter = "CSV files (*.csv)|*.csv";
  static constexpr const char* kPictureFilter = "PNG files (*.png)|*.png|PDF files (*.pdf)|*.pdf";

  /// The window over the program's catalogue and channels; reads the project's sweep settings file.
  frmSweep(const CSweepParams* catalogue, const COutputChannels* channels, SweepWindowHooks hooks,
           QWidget* parent = nullptr);
  /// Writes the project's sweep settings file (unless a dimension has no parameter).
  ~frmSweep() override;

  // --- the members the program calls ---
  /// Reads a parameter set file without the report setup; false on any failure, without a message.
  bool DataRead(const std::string& path);
  /// Writes a parameter set file; false when nothing was written.
  bool DataWrite(const std::string& path);
  /// The engine's progress of the current run [%]; a fall of exactly one is ignored.
  void DisplayRunProgress(double percent);
  /// The status of the current run, shown at once.
  void DisplayRunStatus(const std::string& text);

  // --- the commands, as the buttons and menus run them ---
  void SetDimensionCount(int32_t count);
  void EditParameter(int32_t slot);
  void EditReportSetup();
  void LoadSet();
  void SaveSet();
  void StartSweep();
  void SkipRun();
  void EndSweep();
  void CancelSweep();
  void CloseWindow();
  void ShowHelp();
  void CopyReportGrid();
  void CopyGraph();
  void SaveGridCsv();
  void SaveGraphPicture();
  void ToggleReportPanes();
  void ChooseMetric(int32_t index);

  // --- state, for the program and tests ---
  SweepSetup& Setup() noexcept { return setup_; }
  bool IsRunning() const noexcept { return running_; }
  bool HasResults() const noexcept { return hasResults_; }
  int32_t Layout() const noexcept { return layout_; }
  const sweepwindow::LayoutSizes& Sizes() const noexcept { return sizes_; }
  /// The graph selection: a grid column, minus a grid row, 0 for none.
  int32_t GraphSelection() const noexcept { return graphSelection_; }
  const std::string& LastSetFile() const noexcept { return lastSetFile_; }
  SweepRunner* Runner() const noexcept { return runner_.get(); }
  SweepGridView& Grid() const noexcept { return *grid_; }
  SweepGridTableModel& GridModel() const noexcept { return *model_; }
  QComboBox& CountChooser() const noexcept { return *count_; }
  QComboBox& MetricChooser() const noexcept { return *metric_; }
  QWidget& MetricPanel() const noexcept { return *metricPanel_; }
  QGroupBox& ParameterFrame(int32_t slot) const noexcept { return *frame_[slot == 2 ? 1 : 0]; }
  QLabel& NameLine(int32_t slot) const noexcept { return *name_[slot == 2 ? 1 : 0]; }
  QLabel& DescriptionLine(int32_t slot) const noexcept { return *desc_[slot == 2 ? 1 : 0]; }
  QPushButton& EditButton(int32_t slot) const noexcept { return *edit_[slot == 2 ? 1 : 0]; }
  QPushButton& Button(const std::string& name) const;
  QGroupBox& ProgressFrame() const noexcept { return *progress_; }
  QProgressBar& OverallBar() const noexcept { return *overallBar_; }
  QProgressBar& RunBar() const noexcept { return *runBar_; }
  QLabel& RunLine() const noexcept { return *runLine_; }
  QLabel& RunStatus() const noexcept { return *runStatus_; }
  QAction& Action(const std::string& name) const;
  QMenu& Popup() const noexcept { return *popup_; }
  QSplitter& Panes() const noexcept { return *splitter_; }
  QWidget& GraphPane() const noexcept { return *graphPane_; }
  /// The window's client size [twips].
  sweepwindow::TwipSize SizeTwips() const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
  /// The graph's right button: the popup, to copy the graph.
  void GraphRightClicked();

private:
  void BuildControls();
  void BuildMenus();
  /// Each opening: placement and remembered sizes read, count chooser filled, flags cleared.
  void LoadWindow();
  /// Each closing: placement written.
  void UnloadWindow();
  bool Busy() const;
  void ResetControls();
  void ApplyLayout();
  void RefreshFrames();
  void PlaceGrid();
  int32_t WantedGridTop() const;
  /// Where the metric panel and the grid start, right of the parameter panel [pixels].
  int ReportLeft() const;
  /// The parameter panel at its width and the height its contents need; the metric panel beside it.
  void PlacePanels();
  /// The layouts' sizes: the design's, grown to what the panel needs at the window's font.
  sweepwindow::LayoutSizes FittedSizes();
  /// A name or description line: the text, or as much of it as fits with an ellipsis.
  static void SetLine(QLabel& line, const std::string& text);
  /// The grid after the report laid it out afresh: the model, its merged headings, the page chooser.
  void GridReshaped();
  void GridChangedForRun(int32_t run);
  /// The graph again for the report's selection, after the report's values were discarded.
  void GraphRefresh();
  bool GridGate(int32_t anchorRow, int32_t anchorCol, int32_t endRow, int32_t endCol);
  void BeforeRun();
  void ShowProcedureError(const char* procedure);
  /// Whether the file chosen to be saved is one the program reads or keeps; said in a box when it is.
  bool OutputRefused(const std::string& path);
  int32_t Px(int32_t twips) const noexcept { return twips / sweepwindow::kTwipsPerPixel; }

  const CSweepParams* catalogue_;
  SweepWindowHooks hooks_;
  SweepSetup setup_;
  std::unique_ptr<SweepRunner> runner_;
  std::unique_ptr<SweepGridTableModel> model_;

  // state
  bool loaded_ = false;
  bool running_ = false;
  bool hasResults_ = false;
  bool endPressed_ = false;
  bool afterInit_ = false;
  bool forcedOn_ = false;
  bool forcedOff_ = false;
  bool layoutInProgress_ = false;
  bool refreshing_ = false;
  bool copying_ = false;
  bool popupOverGraph_ = false;
  int32_t layout_ = -1;
  int32_t graphSelection_ = 0;
  int32_t gridTop_ = 0;
  int panelWidth_ = 0;
  sweepwindow::LayoutSizes sizes_;
  sweepwindow::TwipSize rememberedFull_;
  int32_t rememberedSplit_ = 0;
  bool rememberedMaximised_ = false;
  std::string lastSetFile_;

  // controls
  QMenuBar* menuBar_ = nullptr;
  QMenu* popup_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* upper_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* graphPane_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QComboBox* count_ = nullptr;
  QGroupBox* frame_[2] = {};
  QLabel* name_[2] = {};
  QLabel* desc_[2] = {};
  QPushButton* edit_[2] = {};
  QPushButton* reportSetup_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* help_ = nullptr;
  QGroupBox* progress_ = nullptr;
  QProgressBar* overallBar_ = nullptr;
  QProgressBar* runBar_ = nullptr;
  QLabel* runLine_ = nullptr;
  QLabel* runStatus_ = nullptr;
  QPushButton* skip_ = nullptr;
  QPushButton* end_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QWidget* metricPanel_ = nullptr;
  QComboBox* metric_ = nullptr;
  SweepGridView* grid_ = nullptr;
  QAction* copyGrid_ = nullptr;
  QAction* copyGraph_ = nullptr;
  QAction* saveCsv_ = nullptr;
  QAction* savePicture_ = nullptr;
  QAction* reportPanes_ = nullptr;
  QAction* popupCopy_ = nullptr;
};

}  // namespace velmoraui
