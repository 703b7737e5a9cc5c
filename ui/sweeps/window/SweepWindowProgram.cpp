/*
 * Fills a SweepWindowHooks with lambdas that forward to the program and its window services, so
 * the sweep window can use both without including their headers. The lambdas keep plain pointers
 * or references to the two arguments, which must therefore outlive the hooks. When the program has
 * an engine, the hooks also get the parameter and report dialogs and a graph widget; otherwise
 * those entries stay as SweepWindowHooks makes them.
 */
#include "sweeps/window/SweepWindowProgram.h"

#include "control/SimControl.h"
#include "session/StartMain.h"
#include "shell/MMessage.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"
#include "sweeps/core/SweepProgram.h"
#include "sweeps/dialogs/SweepDialogs.h"
#include "sweeps/graph/SweepGraphWidget.h"

namespace velmoraui {

SweepWindowHooks ProgramSweepWindowHooks(StartMain& program, WindowServices& windows) {
  SweepWindowHooks h;
  StartMain* p = &program;
  WindowServices* w = &windows;
  h.message = [p](const std::string& prompt, int style, const std::string& title) {
    return p->Messages().MessageShow(prompt, style, title);
  };
  h.chooseFile = [w](int32_t kind, const std::string& filter, const std::string& folder) -> std::optional<std::string> {
    FileDialogRequest request;
    request.kind = kind;
    request.filter = filter;
    request.folder = folder;
    const std::optional<FileDialogChoice> choice = w->ChooseFile(nullptr, request);
    // A missing choice is passed on as an empty optional, on which the window's load and save
    // methods return without touching a file.
    if (!choice) return std::nullopt;
    // A bare name typed to save takes the extension of the type it was chosen under.
    if (kind == eFileDialogOpen || kind == eFileDialogImport) return choice->path;
    return Services::PathWithFilterExtension(choice->path, filter, choice->filterIndex);
  };
  h.help = [w](int32_t context) { w->HelpContextShow(nullptr, context); };
  h.clipboardText = [w](const std::string& text) { w->SetClipboardText(text); };
  h.runHooks = [p] { return ProgramSweepHooks(*p, p->Channels()); };
  h.sweepRunning = [p] { return p->App().Sweeping; };
  h.runInProgress = [p] { return p->App().Running; };
  h.projectFolder = [p] { return p->Engine().ProjectFolder(); };
  h.outputRefusal = [p](const std::string& path) { return p->OutputRefusal(path); };

  // The dialogs keep their working objects for the program's life: they live as long as the hooks do.
  struct Dialogs {
    // Declared before the dialogs because members are built in declaration order and the dialogs'
    // constructor is given these services.
    SweepDialogServices services;
    SweepDialogs dialogs;
    Dialogs(StartMain& program, WindowServices& windows)
        : services(windows, &program.Messages(), [&program] { return program.Engine().ProjectFolder(); }),
          dialogs(program.SweepParams(), program.Channels(), services) {
      services.SetOutputRefusal([&program](const std::string& path) { return program.OutputRefusal(path); });
    }
  };
  if (program.HasEngine()) {
    // Both edit hooks share this pointer, so the working objects go when the last copy of either
    // hook does.
    auto dialogs = std::make_shared<Dialogs>(program, windows);
    h.editParameter = [dialogs](QWidget* owner, int32_t, const std::string& state) {
      return dialogs->dialogs.EditParameter(owner, state);
    };
    h.editReport = [dialogs](QWidget* owner, const std::string& state) { return dialogs->dialogs.EditReport(owner, state); };
    // The widget has no parent here; frmSweep adds it to a layout, which gives it one. The graph
    // hooks hold the bare pointer, so they must not be called after the widget is gone.
    auto* graph = new SweepGraphWidget(program.Units());
    graph->setObjectName("SweepGraph");
    h.graph.widget = graph;
    h.graph.target = &graph->Graph();
    h.graph.copy = [graph] { graph->Copy(); };
    h.graph.savePicture = [graph](const std::string& path) { return graph->SavePicture(QString::fromStdString(path)); };
  }
  return h;
}

}  // namespace velmoraui
