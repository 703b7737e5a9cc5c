// The diagnostics method: the state file saved and loaded (its record checked as untrusted bytes),
// the last frame saved as a PNG picture, files written whole beside their path and only over
// regular files, every failure a message through the host's sink; the self-test runner.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Pictures.h"
#include "SurfaceFixture.h"
#include "TestSupport.h"
#include "control/MTestRunner.h"
#include "control/StateFile.h"

using namespace bksurface;
using surface_test::DefaultSurface;
using surface_test::SetGrid;
using testing_support::RecordingSink;
using testing_support::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// Runs the control's Diagnostics method, which takes a list: first an action number (1 saves the
// state, 2 loads it, 3 saves the last frame as a picture), then a path. Failures come back as
// messages in the recording sink rather than as exceptions, so a sink has to be in place before
// the call and the tests judge by its messages, by the files in a scratch folder and by the
// control's state. The last test leaves files aside and checks the self-test runner and its three
// result tables.
platform::VariantArray Actions(std::initializer_list<platform::Variant> items) {
  return platform::Variant::List(items).Array();
}

// Reads in binary mode, so no byte is translated. A file that cannot be opened gives no bytes
// rather than an error.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, because the damaged cases write one after another to the same path.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> Prompts(const RecordingSink& sink) {
  std::vector<std::string> prompts;
  for (const auto& m : sink.Messages()) prompts.push_back(m.prompt);
  return prompts;
}

}  // namespace

TEST(SurfaceDiagnostics, NoActionOrAnUnknownOneDoesNothingAndAMissingPathIsReported) {
  RecordingSink sink;
  DefaultSurface s;
  s.Diagnostics(platform::VariantArray());
  s.Diagnostics(Actions({}));
  s.Diagnostics(Actions({4, "ignored"}));
  EXPECT_TRUE(sink.Messages().empty());
  s.Diagnostics(Actions({1}));
  s.Diagnostics(Actions({1, ""}));
  s.Diagnostics(Actions({"save", "x"}));
  ASSERT_EQ(sink.Messages().size(), 3u);
  // Without a path item the list is too short, which gives error 9; the text "save" where a number
  // belongs gives 13.
  EXPECT_EQ(sink.Messages()[0].prompt, "Error: Subscript out of range (9)");
  EXPECT_EQ(sink.Messages()[0].style, platform::mb::kOkOnly);
  EXPECT_NE(sink.Messages()[1].prompt.find("(52)"), std::string::npos);
  EXPECT_NE(sink.Messages()[2].prompt.find("(13)"), std::string::npos);
}

TEST(SurfaceDiagnostics, SavedStateLoadsIntoAFreshControlWithFormattingAndData) {
  RecordingSink sink;
  ScratchFolder folder;
  const std::string path = folder.File("plot.state");
  DefaultSurface a;
  a.Header().SetText("Saved");
  a.SetRotationX(100);
  SetGrid(a.DataSets().Item(0), -2, 2, 0, 1, 0, 8);
  a.Refresh();  // the automatic contour levels are part of what is saved
  a.Diagnostics(Actions({1, path}));
  // The prompt is read only when the assert fails, and then at least one message exists, so
  // element 0 is there.
  ASSERT_TRUE(sink.Messages().empty()) << Prompts(sink)[0];

  const std::string file = FileBytes(path);
  const std::vector<uint8_t> state = a.State(bkcStateTypeFormattingAndData);
  // A header of 12 bytes comes before the state: type tag at 0 and dimensions at 2, two bytes
  // each, then element count at 4 and lower bound at 8, four bytes each, all low byte first.
  ASSERT_EQ(file.size(), 12 + state.size());
  // The length 4 is needed because the text ends in a zero byte; without it the string would stop
  // after three bytes.
  EXPECT_EQ(file.substr(0, 4), std::string("\x11\x20\x01\x00", 4));
  EXPECT_EQ(file.substr(8, 4), std::string(4, '\0'));
  // Checks the low 16 bits of the element count, put together from bytes 4 and 5.
  EXPECT_EQ(static_cast<uint8_t>(file[4]) | static_cast<uint8_t>(file[5]) << 8, static_cast<int>(state.size() & 0xFFFF));
  // Nothing but the file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

  DefaultSurface b;
  b.Diagnostics(Actions({2, path}));
  ASSERT_TRUE(sink.Messages().empty()) << Prompts(sink)[0];
  // Compares the full state, so a setting or data value lost on the way through the file shows
  // even if no check names it.
  EXPECT_EQ(b.State(bkcStateTypeFormattingAndData), state);
  EXPECT_EQ(b.Header().Text(), "Saved");
  EXPECT_EQ(b.DataSets().Item(0).InputPointCount(), 4);
  EXPECT_FALSE(b.ScalingDirty());  // loaded and refreshed
  EXPECT_TRUE(b.RedrawNeeded());
}

TEST(SurfaceDiagnostics, ADamagedStateFileIsAClearErrorBeforeAnythingIsApplied) {
  ScratchFolder folder;
  DefaultSurface source;
  source.Header().SetText("never applied");
  const std::vector<uint8_t> state = source.State(bkcStateTypeFormattingAndData);
  const std::string good = StateFile::Encode(state);
  // Replaces as many bytes as it is given, so the file keeps its length and only the field at that
  // offset is wrong.
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string f = good;
    f.replace(at, bytes.size(), bytes);
    return f;
  };
  // Each row damages one thing and names the error number and a part of the message. Eleven bytes
  // are one short of the header; FF FF FF 7F, low byte first, is 2147483647 elements, far more
  // than the file holds; and a state one byte short no longer matches its count.
  const struct {
    const char* what;
    std::string file;
    int32_t number;
    const char* field;
  } cases[] = {
      {"empty file", "", 62, "record header"},
      {"short header", good.substr(0, 11), 62, "record header"},
      {"type tag", patched(0, std::string("\x08\x00", 2)), 13, "type tag 8"},
      {"two dimensions", patched(2, std::string("\x02\x00", 2)), 13, "2 dimensions"},
      {"lower bound", patched(8, std::string("\x01\x00\x00\x00", 4)), 13, "lower bound 1"},
      {"count beyond the file", patched(4, std::string("\xFF\xFF\xFF\x7F", 4)), 62, "element count of 2147483647"},
      {"bag cut short", good.substr(0, good.size() - 1), 62, "element count"},
      {"bag bytes damaged", patched(12, "XXXX"), 380, "BKPB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File("damaged.state");
    WriteBytes(path, c.file);
    // A new sink and a new control for each case, so exactly one message must come from this load.
    RecordingSink sink;
    DefaultSurface s;
    const std::vector<uint8_t> before = s.State(bkcStateTypeFormattingAndData);
    s.Diagnostics(Actions({2, path}));
    ASSERT_EQ(sink.Messages().size(), 1u);
    const std::string& prompt = sink.Messages()[0].prompt;
    EXPECT_NE(prompt.find("(" + std::to_string(c.number) + ")"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find(c.field), std::string::npos) << prompt;
    // Error 380 comes from the state bytes and not from the record around them, so its message is
    // not required to name the path.
    if (c.number != 380) {
      EXPECT_NE(prompt.find(path), std::string::npos) << prompt;
    }
    EXPECT_EQ(s.State(bkcStateTypeFormattingAndData), before);
    // A successful load ends with a refresh that clears this flag; here it is still set, as in a
    // new control, so the load stopped before that.
    EXPECT_TRUE(s.ScalingDirty());
  }
  // Bytes after the record are not part of it.
  const std::string path = folder.File("long.state");
  WriteBytes(path, good + "trailing");
  RecordingSink sink;
  DefaultSurface s;
  s.Diagnostics(Actions({2, path}));
  EXPECT_TRUE(sink.Messages().empty());
  // This record is whole, so the source's header text does arrive, whatever the text says.
  EXPECT_EQ(s.Header().Text(), "never applied");
}

TEST(SurfaceDiagnostics, FilesAreWrittenOnlyOverRegularFilesAndAMissingOneIsReported) {
  ScratchFolder folder;
  RecordingSink sink;
  DefaultSurface s;
  fs::create_directory(folder.File("folder"));
  // A link to a device must be refused like the device itself.
  fs::create_symlink("/dev/null", folder.File("device link"));
  s.Diagnostics(Actions({1, folder.File("folder")}));
  s.Diagnostics(Actions({1, "/dev/null"}));
  s.Diagnostics(Actions({1, folder.File("device link")}));
  s.Diagnostics(Actions({3, folder.File("folder")}));
  s.Diagnostics(Actions({2, folder.File("missing.state")}));
  s.Diagnostics(Actions({1, folder.File("no such folder/plot.state")}));
  const std::vector<std::string> prompts = Prompts(sink);
  ASSERT_EQ(prompts.size(), 6u);
  // The first four are the folder, the device, the link to it and the folder as a picture target,
  // all error 75. Loading a missing file gives 53, and saving into a missing folder gives 76.
  for (int i = 0; i < 4; ++i) EXPECT_NE(prompts[i].find("(75)"), std::string::npos) << prompts[i];
  EXPECT_NE(prompts[4].find("(53)"), std::string::npos) << prompts[4];
  EXPECT_NE(prompts[5].find("(76)"), std::string::npos) << prompts[5];
  EXPECT_TRUE(fs::is_directory(folder.File("folder")));
  // Still empty, so the refused saves left no partly written file inside.
  EXPECT_TRUE(fs::is_empty(folder.File("folder")));
  // Replacing the path with a new file would have turned the device into a regular file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // An existing regular file is replaced whole.
  const std::string path = folder.File("old.state");
  // An x left over past the end of the new record would make the compare below fail.
  WriteBytes(path, std::string(100000, 'x'));
  s.Diagnostics(Actions({1, path}));
  EXPECT_EQ(sink.Messages().size(), 6u);
  EXPECT_EQ(FileBytes(path), StateFile::Encode(s.State(bkcStateTypeFormattingAndData)));
}

TEST(SurfaceDiagnostics, ThePictureIsTheLastFrameAsAPngFile) {
  ScratchFolder folder;
  RecordingSink sink;
  DefaultSurface s;
  const std::string path = folder.File("frame.png");
  // Before anything was drawn there is no picture.
  s.Diagnostics(Actions({3, path}));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].prompt.find("(5)"), std::string::npos);
  EXPECT_FALSE(fs::exists(path));
  // Drops the expected message, so the later check for an empty sink speaks only of the second
  // save.
  sink.Clear();

  // A frame: the left half red, the right half blue, read back into the control's surface. An odd
  // width pads every row, which the picture must not show.
  DibSurface& surface = s.OffscreenSurface();
  // Draws straight into the control's own surface, so the picture action finds a frame without a
  // plot being rendered. At three bytes a pixel, a row of 37 takes 111 bytes, which is not a
  // multiple of four.
  MSurface::CreateDibSurface(37, 20, surface);
  ASSERT_TRUE(surface.IsComplete() && MSurface::MakeCurrent(surface)) << MSurface::GraphicsBackend();
  glViewport(0, 0, 37, 20);
  // The whole surface becomes blue first; glClear keeps to the scissor box, so the later clears
  // paint plain rectangles over it.
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // Columns 0 to 17 become red, so the colour changes between x = 17 and x = 18.
  glScissor(0, 0, 18, 20);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 15, 37, 5);  // the top five rows green
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The scissor test is state of the context and would go on clipping later clears.
  glDisable(GL_SCISSOR_TEST);
  // Reads from the current context, so it has to come before MakeNoneCurrent.
  ASSERT_TRUE(MSurface::ReadBackPixels(surface));
  MSurface::MakeNoneCurrent();

  s.Diagnostics(Actions({3, path}));
  ASSERT_TRUE(sink.Messages().empty()) << Prompts(sink)[0];
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(render_test::ReadPng(path, width, height, rgb));
  ASSERT_EQ(width, 37);
  ASSERT_EQ(height, 20);
  auto pixel = [&](int x, int y) {  // y from the top
    // Rows from the file are packed without padding: pixel (17, 10) starts at (10 * 37 + 17) * 3 =
    // 1161.
    const std::size_t k = (static_cast<std::size_t>(y) * 37 + static_cast<std::size_t>(x)) * 3;
    return std::array<int, 3>{rgb[k], rgb[k + 1], rgb[k + 2]};
  };
  EXPECT_EQ(pixel(0, 19), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(17, 10), (std::array<int, 3>{255, 0, 0}));
  // With x = 17 red and x = 18 blue, a row shifted by leftover padding would show at this edge.
  EXPECT_EQ(pixel(18, 10), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(pixel(36, 19), (std::array<int, 3>{0, 0, 255}));
  // OpenGL counts rows from the bottom and the picture from the top, so the green rows 15 to 19
  // must come out as rows 0 to 4; row 5 is red again.
  EXPECT_EQ(pixel(36, 0), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(pixel(0, 4), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(pixel(0, 5), (std::array<int, 3>{255, 0, 0}));
}

TEST(SurfaceSelfTests, TheRunnerFillsConsecutiveEntriesOfTheThreeModulesAndCountsFailures) {
  platform::StringArray names, results, messages;
  names = platform::StringArray({0, 3});
  // The table starts with other bounds and old text, so the runner has to lay it out anew from
  // index 1.
  names(0) = "stale";
  MTestRunner::RunTests(names, results, messages);
  for (const auto* table : {&names, &results, &messages}) {
    EXPECT_EQ(table->LBound(), 1);
    EXPECT_EQ(table->UBound(), MTestRunner::kTableSize);
  }
  // Counts names up to the first free entry; the loop over the rest then proves that there is no
  // gap with more names behind it.
  int32_t used = 0;
  while (used < MTestRunner::kTableSize && !names(used + 1).empty()) ++used;
  EXPECT_EQ(used, 7);  // one maths test, four geometry tests, two scale tests
  EXPECT_EQ(names(1), "MLibMaths.test_MatrixMultiplication");
  EXPECT_EQ(names(used), "MLibScale.SelfTest_AutoRangeAndInterval");
  for (int32_t i = used + 1; i <= MTestRunner::kTableSize; ++i) ASSERT_TRUE(names(i).empty()) << i;
  for (int32_t i = 1; i <= used; ++i) EXPECT_EQ(results(i), "True") << names(i) << ": " << messages(i);
  EXPECT_EQ(MTestRunner::CountFailures(names, results), 0);

  // A failed entry, a result that is no flag, and a free entry with a stale result.
  results(2) = "False";
  results(3) = "";
  results(400) = "False";
  // Entries 2 and 3 both count, since a result has to be "True" to pass. Entry 400 has no name, so
  // its "False" is ignored and the total is 2.
  EXPECT_EQ(MTestRunner::CountFailures(names, results), 2);
  DefaultSurface s;
  EXPECT_TRUE(s.RunSelfTests());
}
