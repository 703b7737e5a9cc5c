// Desktop services on Linux.
#include "platform/Shell.h"

#include <dlfcn.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/Files.h"

// Opens documents through an external program, finds the user's folders and describes the running
// process: its module's folder, its arguments and its user. OpenDocument answers with a number,
// above 32 for success, which DocumentOpenFailure turns into a message; both take the program's
// name from DocumentOpenerName. SpecialFolderPath turns a folder number into a path from the
// environment, the user-dirs file or a fixed name. Nothing is cached, so a changed environment
// counts from the next call on.
extern char** environ;

namespace platform {

namespace {

// A value that does not start with a slash is treated as unset, so a relative path gives the
// fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v != nullptr && v[0] == '/') ? std::string(v) : fallback;
}

std::string Home() {
  const char* h = std::getenv("HOME");
  if (h != nullptr && *h != '\0') return h;
  // The password entry is asked only when HOME is unset or empty.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

// The user-dirs entry (XDG_DOCUMENTS_DIR and the like) from ~/.config/user-dirs.dirs, else a default.
std::string UserDir(const char* key, const char* fallbackName) {
  const std::string home = Home();
  std::string text;
  if (ReadFileBytes(EnvOr("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs", text)) {
    const std::string needle = std::string(key) + "=\"";
    const std::size_t p = text.find(needle);
    if (p != std::string::npos) {
      const std::size_t start = p + needle.size();
      const std::size_t end = text.find('"', start);
      if (end != std::string::npos) {
        std::string v = text.substr(start, end - start);
        // Entries may be written relative to the home folder: with the home /home/u,
        // "$HOME/Papers" loses its first 5 characters and becomes /home/u/Papers.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        // A value that is still not absolute is ignored, and the default name under the home
        // folder is used.
        if (!v.empty() && v[0] == '/') return v;
      }
    }
  }
  return home + "/" + fallbackName;
}

}  // namespace

std::string DocumentOpenerName() {
  const char* opener = std::getenv("VELMORA_OPENER");
  return (opener != nullptr && *opener != '\0') ? opener : "xdg-open";
}

// Answers 42 when the opener ended with 0 or is still running after the wait, 2 for a missing
// document, 8 for lack of memory and 31 when the opener did not start or ended with another
// failure.
int OpenDocument(const std::string& path) {
  if (path.empty() || !std::filesystem::exists(path)) return 2;
  std::error_code ec;
  // An absolute path starts with a slash, so a document named like an option, such as -x, still
  // reaches the opener as a path.
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  if (ec) return 2;
  const std::string program = DocumentOpenerName();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(absolute.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself and does not report it through errno.
  if (rc == ENOMEM) return 8;
  if (rc != 0) return 31;
  // An opener that finds no program for the document says so at once (xdg-open ends with 3 or 4): wait a
  // moment for that answer. One still running has started the document's program, which may run in it.
  for (int tries = 0; tries < 25; ++tries) {
    // WNOHANG makes waitpid return 0 at once while the opener runs, so 25 tries with pauses of 10
    // ms wait about a quarter of a second.
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 42;
      // xdg-open ends with 2 when the file does not exist, which matches this function's own
      // answer for a missing document.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return 2;
      return 31;
    }
    if (done < 0) return 42;  // reaped elsewhere: nothing to tell
    ::usleep(10000);
  }
  // Reap the opener without waiting for it.
  std::thread([pid] {
    // The thread outlives this call, so it holds its own copy of pid. Without this wait an opener
    // that has ended would remain a zombie for as long as this process runs.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 42;
}

namespace {

/// Whether a program name is found where posix_spawnp looks: a path as it stands, else the folders of $PATH.
bool ProgramFound(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The comparison includes the size so that a colon at the end of PATH still yields its last,
  // empty entry.
  while (start <= folders.size()) {
    const std::size_t colon = folders.find(':', start);
    std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // An empty entry, as between the colons of "/bin::/usr/bin", stands for the current folder.
    if (folder.empty()) folder = ".";
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

}  // namespace

std::string DocumentOpenFailure(int answer, const std::string& path) {
  // Answers above 32 mean success and give an empty message.
  if (answer > 32) return {};
  const std::string opener = DocumentOpenerName();
  switch (answer) {
    case 2:
    case 3: return "\"" + path + "\" does not exist.";
    case 8: return "There is not enough memory to start " + opener + ", which opens documents.";
    case 31:
      // Answer 31 covers both an opener that could not be started and one that ended with an
      // error; looking for the program tells the two apart.
      if (!ProgramFound(opener))
        return "The program that opens documents, " + opener + ", is not installed (VELMORA_OPENER can name another).";
      return opener + " found no program to open \"" + path + "\" with.";
    default: break;
  }
  return opener + " could not open \"" + path + "\" (answer " + std::to_string(answer) + ").";
}

// The bit 32768 asks for a missing folder to be made, and the remaining bits are the folder
// number: 32773 is folder 5, documents, with creation. On NotValid the caller's path is left
// unchanged.
FolderLookup SpecialFolderPath(int identifier, std::string& path) {
  const bool create = (identifier & 32768) != 0;
  const int id = identifier & ~32768;
  const std::string home = Home();
  std::string p;
  switch (id) {
    case 26: p = EnvOr("XDG_DATA_HOME", home + "/.local/share"); break;    // application data
    case 28: p = EnvOr("XDG_STATE_HOME", home + "/.local/state"); break;   // local application data
    case 35: p = "/usr/local/share"; break;                                // common application data
    case 5: p = UserDir("XDG_DOCUMENTS_DIR", "Documents"); break;          // documents
    case 46: p = UserDir("XDG_PUBLICSHARE_DIR", "Public"); break;          // common documents
    case 39: p = UserDir("XDG_PICTURES_DIR", "Pictures"); break;           // pictures
    case 32: p = EnvOr("XDG_CACHE_HOME", home + "/.cache"); break;         // internet cache
    case 38: p = "/opt"; break;                                            // program files
    case 43: p = "/usr/local/lib"; break;                                  // common program files
    case 37: p = "/usr/bin"; break;                                        // system
    case 36: p = "/usr"; break;                                            // operating system
    default: return FolderLookup::NotValid;  // no such folder on this system (cookies, history, admin tools)
  }
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (!IsFolder(p)) {
    if (!create || !MakeFolders(p)) {
      path = p;  // the folder looked for, for the caller's message
      return FolderLookup::Missing;
    }
  }
  path = p;
  return FolderLookup::Found;
}

// Gives the folder of the module that holds the address, ending with a slash so that a file name
// can be appended directly.
std::string ModuleFolder(const void* addressInModule) {
  Dl_info info{};
  std::string file;
  if (::dladdr(addressInModule, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') file = info.dli_fname;
  std::error_code ec;
  // A name without a slash does not tell the folder, so the link to the running executable is read
  // instead.
  if (file.empty() || file.find('/') == std::string::npos) file = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  auto folder = std::filesystem::absolute(std::filesystem::path(file), ec).parent_path().string();
  // The root folder already ends with a slash and must not get a second one.
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string ProcessCommandLine() {
  std::string raw;
  if (!ReadFileBytes("/proc/self/cmdline", raw)) return std::string();
  std::string out;
  // The arguments in this file are each ended by a zero byte. The first is the program's own name,
  // so the text starts after its end.
  std::size_t pos = raw.find('\0');
  if (pos == std::string::npos) return std::string();
  ++pos;
  while (pos < raw.size()) {
    std::size_t end = raw.find('\0', pos);
    if (end == std::string::npos) end = raw.size();
    const std::string arg = raw.substr(pos, end - pos);
    if (!out.empty()) out.push_back(' ');
    // Quotes keep an empty argument visible and one with spaces in one piece: the arguments a and
    // b c give a "b c".
    if (arg.empty() || arg.find(' ') != std::string::npos) out += "\"" + arg + "\"";
    else out += arg;
    pos = end + 1;
  }
  return out;
}

// The password entry for the real user id comes before USER, which the environment can set to
// anything; the result is empty when neither gives a name.
std::string CurrentUserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  const char* u = std::getenv("USER");
  return u != nullptr ? u : "";
}

}  // namespace platform
