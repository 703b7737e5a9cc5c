// velmoraui: the program's entry. Whether windows are wanted is decided from the arguments before any
// GUI object exists, so a run with "/no_gui" needs no display: it runs on a QCoreApplication.
#include <QCoreApplication>

#include <clocale>
#include <cstdio>

#include "platform/Text.h"
#include "platform/Variant.h"
#include "shell/ConsoleHost.h"
#include "shell/StartMain.h"

namespace {

/// The arguments as the start-up reads them: element 0 empty, the arguments from 1.
platform::Variant CommandArguments(int argc, char** argv) {
  std::vector<platform::Variant> items(1);
  for (int i = 1; i < argc; ++i) items.emplace_back(std::string(argv[i]));
  return platform::Variant(platform::VariantArray::FromVector(std::move(items), 0));
}

bool HasNoGuiSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (platform::EqualsIgnoreCase(argv[i], "/no_gui")) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Variant arguments = CommandArguments(argc, argv);
  if (!HasNoGuiSwitch(argc, argv)) {
    std::fprintf(stderr,
                 "velmoraui: this build has no windowed user interface yet; run it with /no_gui "
                 "/input_filepath EVENT /output_filepath OUTPUT\n");
    return 2;
  }
  QCoreApplication application(argc, argv);
  // Qt takes the user's locale for the C library; numbers in files and settings keep ".".
  std::setlocale(LC_NUMERIC, "C");
  velmoraui::ConsoleHost host;
  velmoraui::StartMain program(host);
  host.SetProgram(&program);
  host.SetMessagePump([] { QCoreApplication::processEvents(); });
  const std::optional<int> status = program.Main(arguments);
  return status.value_or(0);
}
