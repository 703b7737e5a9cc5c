// The main window's command registry.
#include "main/CommandRegistry.h"

#include <utility>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "shell/Caught.h"
#include "shell/MException.h"
#include "shell/MMessage.h"

namespace velmoraui {

namespace {

/// "This key is already associated with an element of this collection".
constexpr int32_t kDuplicateKey = 457;

}  // namespace

CommandRegistry::CommandRegistry(std::function<MMessage&()> messages) : messages_(std::move(messages)) {}

void CommandRegistry::Add(Command command) {
  if (Find(command.name) != nullptr)
    platform::Raise(kDuplicateKey, "CommandRegistry.Add", "There is a command " + command.name + " already");
  commands_.push_back(std::move(command));
}

const Command* CommandRegistry::Find(const std::string& name) const {
  for (const Command& command : commands_)
    if (command.name == name) return &command;
  return nullptr;
}

void CommandRegistry::Run(const std::string& name) const {
  if (hook_ && hook_(name)) return;
  const Command* command = Find(name);
  if (command == nullptr || !command->run) return;
  try {
    command->run();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // The display refresh has reported its failure before it abandoned the command.
    if (e.Number() == kAbandonError) return;
    try {
      messages_().MessageShow(ProcedureErrorText(e.Number(), e.Description(), 0, name + "_Click", "Form", "frmMain"),
                              platform::mb::kExclamation, std::string());
    } catch (const std::exception& failed) {
      // The message box itself failed: there is nowhere left to show the command's failure.
      LogCaught("CommandRegistry.Run", failed);
    }
  }
}

}  // namespace velmoraui
