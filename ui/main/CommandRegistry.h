// The main window's commands as objects in one registry, without windows: each command's control name
// (what the menus, the toolbar, the settings, the tests and CommandStateOf know it by), its caption with
// its access key, its shortcut, whether its entry shows a tick, and what it runs. The window builds its
// menus, toolbar and context menus from the registry and runs every entry through it; what an entry shows
// (enabled, shown, ticked) is CommandStateOf's answer for the command's name, and nothing else's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "main/CommandState.h"

namespace velmoraui {

class MMessage;

/// One command of the main window.
struct Command {
  std::string name;       ///< the control name ("mnuFOpenCar")
  std::string caption;    ///< the menu entry's text with its access key ("&Open Event...")
  std::string shortcut;   ///< the key sequence as Qt reads it ("Ctrl+O"); empty for none
  bool checkable = false; ///< the entry shows a tick, set as CommandStateOf says
  std::function<void()> run;

  /// The command's entry in a command state: CommandStateOf's answer for its name (error 5 when the state
  /// has none).
  const EntryState& StateIn(const CommandState& state) const { return state.Entry(name); }
};

class CommandRegistry {
public:
  /// What runs ahead of every command: true when it handled the command, which then runs no further. Tests
  /// record the commands through it.
  using Hook = std::function<bool(const std::string& name)>;

  /// A registry whose commands' failures are shown through the messages `messages` answers at the time.
  explicit CommandRegistry(std::function<MMessage&()> messages);

  /// Adds a command after the others; error 457 naming it when a command of its name is held, adding
  /// nothing.
  void Add(Command command);
  /// The command of a name (compared exactly); none for any other name.
  const Command* Find(const std::string& name) const;
  /// The commands in the order they were added.
  const std::vector<Command>& Commands() const noexcept { return commands_; }

  void SetHook(Hook hook) { hook_ = std::move(hook); }

  /// Runs the command of a name: the hook first, then the command. A failure is shown once, as a failure of
  /// the procedure "<name>_Click" of Form frmMain, unless it is the display refresh's abandoning (which has
  /// reported itself); a failure of the showing is dropped. A name without a command runs nothing.
  void Run(const std::string& name) const;

private:
  std::function<MMessage&()> messages_;
  std::vector<Command> commands_;
  Hook hook_;
};

}  // namespace velmoraui
