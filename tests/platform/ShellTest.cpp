// Special folders, the opener and the process command line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "platform/Shell.h"

// Exercises folder lookup, document opening and the process queries by pointing environment
// variables at scratch folders and small shell scripts. OpenDocument returns a number above 32 on
// success and a small code otherwise, and DocumentOpenFailure turns that code into a message. The
// variables belong to the whole process, so a value left behind would reach later tests.
TEST(Shell, SpecialFoldersMapOntoXdgFolders) {
  testing_support::ScratchFolder dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string keep = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", (dir.Path() + "share").c_str(), 1);
  std::string path;
  // The order matters: the folder is missing at first, the lookup with 32768 added leaves it in
  // place, and the plain lookup then finds it.
  EXPECT_EQ(platform::SpecialFolderPath(26, path), platform::FolderLookup::Missing);
  EXPECT_EQ(platform::SpecialFolderPath(26 + 32768, path), platform::FolderLookup::Found);
  EXPECT_EQ(path, dir.Path() + "share");
  EXPECT_EQ(platform::SpecialFolderPath(26, path), platform::FolderLookup::Found);
  EXPECT_EQ(platform::SpecialFolderPath(33, path), platform::FolderLookup::NotValid);  // cookies
  EXPECT_EQ(platform::SpecialFolderPath(9999, path), platform::FolderLookup::NotValid);
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none.
  if (old != nullptr) setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

TEST(Shell, OpenDocumentStartsTheOpenerWithoutAShell) {
  testing_support::ScratchFolder dir;
  const std::string marker = dir.File("opened");
  const std::string script = dir.File("opener.sh");
  // The script stores its first argument with printf '%s', which adds no newline, so the marker
  // can be compared with the path byte for byte.
  testing_support::WriteBytes(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker + "'\n");
  ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
  // Passed through a shell, the blanks and the semicolon would split this name into several words
  // and a second command.
  const std::string doc = dir.File("my log; rm -rf x.txt");
  testing_support::WriteBytes(doc, "x");
  setenv("VELMORA_OPENER", script.c_str(), 1);
  EXPECT_GT(platform::OpenDocument(doc), 32);
  // The opener runs as a separate process and may not have written yet, so the marker is polled
  // every 10 ms for up to 2 seconds.
  for (int n = 0; n < 200 && testing_support::ReadBytes(marker).empty(); ++n) usleep(10000);
  EXPECT_EQ(testing_support::ReadBytes(marker), doc);  // one argument, unchanged
  EXPECT_EQ(platform::OpenDocument(dir.File("missing.txt")), 2);
  setenv("VELMORA_OPENER", (dir.Path() + "no-such-opener").c_str(), 1);
  EXPECT_EQ(platform::OpenDocument(doc), 31);
  unsetenv("VELMORA_OPENER");
}

TEST(Shell, AnOpenerThatFindsNoProgramIsToldAndTheReasonIsWorded) {
  testing_support::ScratchFolder dir;
  const std::string doc = dir.File("run log.txt");
  testing_support::WriteBytes(doc, "x");
  const auto opener = [&](const std::string& name, const std::string& body) {
    const std::string script = dir.File(name);
    testing_support::WriteBytes(script, "#!/bin/sh\n" + body + "\n");
    // An ASSERT would not compile here, because it returns without a value and this lambda returns
    // a string.
    EXPECT_EQ(::chmod(script.c_str(), 0700), 0);
    return script;
  };
  struct Case {
    const char* what;
    std::string opener;
    int answer;
  };
  const Case cases[] = {
      {"it opened the document", opener("ok.sh", "exit 0"), 42},
      {"it found no program (xdg-open's 3)", opener("none.sh", "exit 3"), 31},
      {"its action failed (xdg-open's 4)", opener("failed.sh", "exit 4"), 31},
      {"it found no file (xdg-open's 2)", opener("nofile.sh", "exit 2"), 2},
      {"it runs the document's program in itself", opener("runs.sh", "sleep 3"), 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::EnvScope env("VELMORA_OPENER", c.opener);
    EXPECT_EQ(platform::DocumentOpenerName(), c.opener);
    EXPECT_EQ(platform::OpenDocument(doc), c.answer);
  }
  {
    testing_support::EnvScope env("VELMORA_OPENER", opener("none2.sh", "exit 3"));
    // Code 31 stands for two situations, and only the code and the document are passed in. An
    // opener that exists is reported as finding no program; one that does not exist is reported as
    // not installed.
    EXPECT_EQ(platform::DocumentOpenFailure(31, doc), platform::DocumentOpenerName() + " found no program to open \"" +
                                                          doc + "\" with.");
    EXPECT_EQ(platform::DocumentOpenFailure(42, doc), "");
    EXPECT_EQ(platform::DocumentOpenFailure(2, dir.File("gone.txt")), "\"" + dir.File("gone.txt") + "\" does not exist.");
  }
  {
    testing_support::EnvScope env("VELMORA_OPENER", dir.File("no-such-opener"));
    EXPECT_EQ(platform::DocumentOpenFailure(platform::OpenDocument(doc), doc),
              "The program that opens documents, " + dir.File("no-such-opener") +
                  ", is not installed (VELMORA_OPENER can name another).");
  }
  {
    // Without an opener named, xdg-open, looked for on the PATH.
    testing_support::EnvScope env("VELMORA_OPENER", "");
    // The folder named here is never created, so xdg-open is not found even on a machine that has
    // it.
    testing_support::EnvScope path("PATH", dir.File("empty-bin"));
    EXPECT_EQ(platform::DocumentOpenerName(), "xdg-open");
    EXPECT_EQ(platform::OpenDocument(doc), 31);
    EXPECT_EQ(platform::DocumentOpenFailure(31, doc),
              "The program that opens documents, xdg-open, is not installed (VELMORA_OPENER can name another).");
  }
}

TEST(Shell, ModuleFolderOfTheTestProgram) {
  // A static variable lies in the loaded image of the module, so its address identifies that
  // module; a local variable's address would point into the stack.
  static int here = 0;
  const std::string folder = platform::ModuleFolder(&here);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder.front(), '/');
}

TEST(Shell, ProcessCommandLineSkipsTheProgramName) {
  // Only the absence of the name is checked, so an empty line, as from a run without arguments,
  // passes as well.
  const std::string line = platform::ProcessCommandLine();
  EXPECT_EQ(line.find("platform_tests"), std::string::npos);
}
