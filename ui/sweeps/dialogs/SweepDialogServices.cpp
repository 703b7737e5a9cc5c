// The sweep dialogs' services on the shell's choosers and the program's message boxes.
#include "sweeps/dialogs/SweepDialogServices.h"

#include <QApplication>
#include <QDialog>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

// Gives the sweep dialogs their message boxes, file and folder choosers, help and project folder
// by passing each request to the shell objects held here. Failures of the file chooser and of help
// end here, the first in a box and the second in the log, so a dialog sees them as no choice or no
// help. The two free functions below build on MessageShow: EditThroughDialog runs a load, show and
// read-back sequence and reports its failures through ShowProcedureError.
SweepDialogServices::SweepDialogServices(WindowServices& windows, MMessage* messages,
                                         std::function<std::string()> projectFolder)
    : windows_(windows), messages_(messages), projectFolder_(std::move(projectFolder)) {}

// The owner is used by the Qt box alone; the program's wrapper is not given it.
int SweepDialogServices::MessageShow(QWidget* owner, const std::string& prompt, int style, const std::string& title) {
  if (messages_ != nullptr) return messages_->MessageShow(prompt, style, title);
  return QtMessageBox(owner, prompt, style, title);
}

std::optional<std::string> SweepDialogServices::ChooseFile(QWidget* owner, bool save, const std::string& filter,
                                                           const std::string& folder) {
  try {
    FileDialogRequest request;
    request.kind = save ? eFileDialogSave : eFileDialogOpen;
    request.filter = filter;
    request.folder = folder;
    const std::optional<FileDialogChoice> choice = windows_.ChooseFile(owner, request);
    // An empty path counts as cancelled, so callers never receive an empty file name.
    if (!choice || choice->path.empty()) return std::nullopt;
    // A bare name typed to save takes the extension of the type it was chosen under.
    return save ? Services::PathWithFilterExtension(choice->path, filter, choice->filterIndex) : choice->path;
  } catch (...) {
    const std::string description = platform::CurrentError().Description();
    MessageShow(owner, "There was an error getting the file name.\r\n\r\nError was: " + description,
                platform::mb::kExclamation, std::string());
    return std::nullopt;
  }
}

// Without a refusal function every path is accepted. The reason is put in mid-sentence and
// followed by a full stop, so it should come without one.
bool SweepDialogServices::OutputRefused(QWidget* owner, const std::string& path) {
  const std::string why = outputRefusal_ ? outputRefusal_(path) : std::string();
  if (why.empty()) return false;
  MessageShow(owner, "Nothing was saved: " + why + ".", platform::mb::kExclamation, std::string());
  return true;
}

bool SweepDialogServices::BrowseForFolder(QWidget* owner, const std::string& title, std::string& folder) {
  return windows_.BrowseForFolder(owner, title, folder);
}

void SweepDialogServices::HelpContextShow(QWidget* owner, int32_t context) {
  try {
    windows_.HelpContextShow(owner, context);
  } catch (const std::exception& e) {
    // Help that cannot be shown is not the user's problem here.
    LogCaught("SweepDialogServices.HelpContextShow", e);
  }
}

void SweepDialogServices::Beep() { QApplication::beep(); }

int SweepDialogServices::ExecDialog(QDialog& dialog) { return windows_.ExecDialog(dialog); }

std::string SweepDialogServices::ProjectFolder() const {
  std::string folder = projectFolder_ ? projectFolder_() : std::string();
  // "/home/cars" becomes "/home/cars/", while a folder already ending in either slash is left
  // alone. An empty folder stays empty, as adding a slash would turn it into the root.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// Call it from inside a catch block, as it reads the current error. Error 75 in Edit gives "Error
// 75 (description) in procedure Edit of Form ...".
void ShowProcedureError(SweepDialogServices& services, QWidget* owner, const std::string& procedure,
                        const std::string& form) {
  const platform::Error e = platform::CurrentError();
  services.MessageShow(owner,
                       "Error " + std::to_string(e.Number()) + " (" + e.Description() + ") in procedure " + procedure +
                           " of Form " + form,
                       platform::mb::kOkOnly, std::string());
}

// Nothing here resets cancelled to false, so load or show has to, or a Cancel from an earlier edit
// would still count.
std::optional<std::string> EditThroughDialog(SweepDialogServices& services, QWidget* parent, const std::string& form,
                                             const std::function<void()>& load, const std::function<void()>& show,
                                             bool& cancelled, const std::function<std::string()>& edited) {
  const auto report = [&](const char* procedure) {
    ShowProcedureError(services, parent, procedure, form);
    cancelled = true;
  };
  try {
    load();
  } catch (...) {
    // Returns before show, so the dialog does not open on a state that was only partly loaded.
    report("Edit");
    return std::nullopt;
  }
  try {
    show();
  } catch (...) {
    report("Show");
  }
  if (cancelled) return std::nullopt;
  // Runs outside both try blocks: an exception from edited reaches the caller.
  return edited();
}

}  // namespace velmoraui
