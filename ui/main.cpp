// velmoraui: the program's entry. What the arguments ask for is decided before any GUI object exists: the
// usage ("--help", "-h") and the version ("--version") are printed at once, a switch the program does not
// know ends it with the usage, and a run with "/no_gui" needs no display: it runs on a QCoreApplication.
// Otherwise the windowed program starts on a QApplication and lives until its main window has closed.
#include <QApplication>
#include <QCoreApplication>

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/Variant.h"
#include "shell/CommandLineUsage.h"
#include "shell/ConsoleHost.h"
#include "mainwindow/WindowedHost.h"
#include "mainwindow/frmMain.h"
#include "platform/MousePointer.h"
#include "shell/StartMain.h"
#include "shell/widgets/WindowServices.h"

namespace {

/// The arguments as the start-up reads them: element 0 empty, the arguments from 1.
platform::Variant CommandArguments(int argc, char** argv) {
  std::vector<platform::Variant> items(1);
  for (int i = 1; i < argc; ++i) items.emplace_back(std::string(argv[i]));
  return platform::Variant(platform::VariantArray::FromVector(std::move(items), 0));
}

bool HasNoGuiSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (platform::EqualsIgnoreCase(argv[i], velmoraui::kSwitchNoGui)) return true;
  return false;
}

/// Whether Qt has a display to open: an X or Wayland display, or a platform named outright.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  return false;
}

/// The windowed program: start-up with its splash, then the message loop until the main window has closed.
/// The windows go before the engine they show.
int RunWindowed(int argc, char** argv, const platform::Variant& arguments) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // The main window's unload handler decides when the program ends, not the last window to close.
  QApplication::setQuitOnLastWindowClosed(false);
  const platform::MousePointerHook previousPointer = platform::SetMousePointerHook(velmoraui::QtMousePointerHook());
  int status = 0;
  {
    velmoraui::WindowedHost host;
    velmoraui::StartMain program(host);
    host.SetProgram(program);
    QObject::connect(host.Main(), &velmoraui::frmMain::Closed, &application, &QCoreApplication::quit);
    const std::optional<int> ended = program.Main(arguments);
    status = ended ? *ended : application.exec();
    host.Release();
  }
  platform::SetMousePointerHook(previousPointer);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> texts(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (const velmoraui::CommandLineAsk ask = velmoraui::AskOfCommandLine(texts); ask.kind) {
    case velmoraui::CommandLineAsk::kHelp:
      std::fputs(velmoraui::CommandLineUsage().c_str(), stdout);
      return 0;
    case velmoraui::CommandLineAsk::kVersion:
      std::printf("velmoraui %s\n", velmoraui::ProgramVersionText().c_str());
      return 0;
    case velmoraui::CommandLineAsk::kUnknownSwitch:
      std::fprintf(stderr, "velmoraui: unknown switch %s\n\n%s", ask.argument.c_str(),
                   velmoraui::CommandLineUsage().c_str());
      return 2;
    case velmoraui::CommandLineAsk::kRun:
      break;
  }
  const platform::Variant arguments = CommandArguments(argc, argv);
  if (!HasNoGuiSwitch(argc, argv)) {
    if (!HasDisplay()) {
      std::fprintf(stderr,
                   "velmoraui: there is no display to show the windows on (DISPLAY, WAYLAND_DISPLAY or "
                   "QT_QPA_PLATFORM); run it with /no_gui /input_filepath EVENT /output_filepath OUTPUT "
                   "(velmoraui --help lists the switches)\n");
      return 2;
    }
    return RunWindowed(argc, argv, arguments);
  }
  QCoreApplication application(argc, argv);
  // Qt takes the user's locale for the C library; numbers in files and settings keep ".".
  std::setlocale(LC_NUMERIC, "C");
  velmoraui::ConsoleHost host;
  velmoraui::StartMain program(host);
  host.SetProgram(&program);
  const std::optional<int> status = program.Main(arguments);
  return status.value_or(0);
}
