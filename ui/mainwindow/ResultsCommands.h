// The main window's commands on the results and the program's state: File Import, Export, Print and Save
// View As, Edit Copy, the run history's Remove Run and Remove All Runs, the run-mode switch and Help About.
// Each reports its own failures once; the main window's command registry holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace velmoraui {

class CommandRegistry;
class ResultsDialogServices;
class StartMain;
class WindowServices;
class frmImport;
class frmMain;

/// The file types of Save View As by view kind, and the extension of each type in order.
inline constexpr const char* kSavePlotFilter = "PNG files (*.png)|*.png|PDF files (*.pdf)|*.pdf";
inline constexpr const char* kSaveTableFilter = "CSV files (*.csv)|*.csv";
inline constexpr const char* kSaveReportFilter = "PDF files (*.pdf)|*.pdf";

class ResultsCommands {
public:
  ResultsCommands(frmMain& window, StartMain& program, WindowServices& windows);
  ~ResultsCommands();
  ResultsCommands(const ResultsCommands&) = delete;
  ResultsCommands& operator=(const ResultsCommands&) = delete;

  /// Adds the commands this object serves to the main window's registry, with their captions and shortcuts.
  void Register(CommandRegistry& registry);

  /// The measured-data import dialog, modal; kept from one opening to the next.
  void Import();
  /// The results export dialog, modal.
  void Export();
  /// The print preview of the current view, modal.
  void Print();
  /// The current view of the current kind onto the clipboard (a plot as its picture).
  void Copy();
  /// What the current view shows, into a file: a plot as PNG or PDF, a table as CSV, a report as PDF. A
  /// bare name takes the chosen type's extension; another ending is refused with a message. True when
  /// written.
  bool SaveViewAs();
  /// Manoeuvre (1) or lap (2) simulation: the run mode follows, the results shown are dropped.
  void RunModeSwitch(int32_t index);
  /// Empties the run history and deletes its run folders.
  void RemoveAllRuns();
  void RemoveRun();
  /// The about box over the main window (the window's own shower when set).
  void About();
  void SetAboutShower(std::function<void()> shower) { about_ = std::move(shower); }

private:
  /// Hands the heap's free pages back to the system after runs were removed.
  static void GiveBackFreedMemory();
  QWidget* Owner() const;

  frmMain& window_;
  StartMain& program_;
  WindowServices& windows_;
  std::unique_ptr<ResultsDialogServices> importServices_;
  std::unique_ptr<frmImport> import_;
  std::function<void()> about_;
};

}  // namespace velmoraui
