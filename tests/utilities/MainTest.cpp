// The root object: its ten instances and the library's self-test suite.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"
#include "utilities/Main.h"

namespace {

// The suite writes its scratch files into a folder of its own, holding the shipped reference file.
class SuiteFolder {
public:
  // The member dir_ exists before this body runs, so the reference file is in place before the
  // self-tests are pointed at the folder. LibraryFolder() is joined without a separator and
  // therefore has to end with one.
  SuiteFolder() {
    std::filesystem::copy_file(bku::LibraryFolder() + "self test/3d ref.txt", dir_.File("3d ref.txt"));
    bku::SetSelfTestFolder(dir_.Path());
  }
  // The setting outlives this object, so it is changed here, while dir_ still exists: a
  // destructor's body runs before the members are destroyed.
  ~SuiteFolder() { bku::SetSelfTestFolder(""); }
  const testing_support::ScratchFolder& Dir() const { return dir_; }

private:
  testing_support::ScratchFolder dir_;
};

}  // namespace

TEST(Main, AccessorsHandOutTheSameInstanceEachTime) {
  bku::Main a, b;
  EXPECT_EQ(a.LibFile().get(), a.LibFile().get());
  EXPECT_NE(a.LibFile().get(), b.LibFile().get());
  a.LibFilestream()->Initialise("X 1.0", std::vector<std::string>{});
  // A field stored through one accessor call and read through another shows that both reach the
  // same stream, state included.
  a.LibFilestream()->AddField("kept", platform::Variant("value"));
  EXPECT_EQ(a.LibFilestream()->GetFieldString("kept").ToString(), "value");
  auto file = a.LibFile();
  EXPECT_NE(a.LibString(), nullptr);
  EXPECT_NE(a.LibLog(), nullptr);
  EXPECT_NE(a.LibOSUtils(), nullptr);
  EXPECT_NE(a.LibGeometry(), nullptr);
  EXPECT_NE(a.LibInterpolate(), nullptr);
  EXPECT_NE(a.LibMathUtils(), nullptr);
  EXPECT_NE(a.LibStatistics(), nullptr);
  EXPECT_NE(a.LibTrigonometry(), nullptr);
}

TEST(Main, TheWholeSuitePasses) {
  SuiteFolder folder;
  testing_support::RecordingSink sink;
  // The leftover entry must be gone after the run, which shows that RunSelfTests starts its list
  // afresh instead of appending.
  bku::TestList failed{"stale"};
  EXPECT_TRUE(bku::MSupport::RunSelfTests(failed));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(failed.empty()) << failed.front();
  EXPECT_EQ(sink.Beeps(), 0);
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(Main, InitialiseRunsTheSuiteOnlyForOneAndTwo) {
  SuiteFolder folder;
  testing_support::RecordingSink sink;
  bku::Main m;
  for (const platform::VariantArray& args :
       {platform::VariantArray(), platform::VariantArray::FromList({platform::Variant(0)}),
        platform::VariantArray::FromList({platform::Variant(3)}),
        platform::VariantArray::FromList({platform::Variant::Missing()})}) {
    EXPECT_TRUE(m.Initialise(args).IsEmpty());
  }
  EXPECT_TRUE(sink.Messages().empty());
  m.Initialise(platform::VariantArray::FromList({platform::Variant(1)}));
  // Still no message after the argument 1, so the single one counted below comes from the argument
  // 2, which reports success too.
  EXPECT_TRUE(sink.Messages().empty());
  m.Initialise(platform::VariantArray::FromList({platform::Variant(2)}));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].prompt, "All self tests passed");
  EXPECT_EQ(sink.Messages()[0].title, "bkUtilities");
  EXPECT_EQ(sink.Messages()[0].style, platform::mb::kInformation);
}

TEST(Main, FailedTestsAreListedInTheReportAndBeepOnce) {
  SuiteFolder folder;
  // Without its reference file the stream's 3-D table test fails, and only that one.
  std::filesystem::remove(folder.Dir().File("3d ref.txt"));
  testing_support::RecordingSink sink;
  bku::TestList failed;
  EXPECT_FALSE(bku::MSupport::RunSelfTests(failed));
  EXPECT_EQ(failed, bku::TestList{"SelfTest_3dTable"});
  EXPECT_EQ(sink.Beeps(), 1);
  // Drops what the first run recorded, so that the last message examined below can only come from
  // SelfTestReport.
  sink.Clear();
  bku::Main m;
  EXPECT_FALSE(m.SelfTestReport(true));
  ASSERT_FALSE(sink.Messages().empty());
  const platform::MessageRequest& report = sink.Messages().back();  // after the stream's own message
  // Each failed name is followed by its own carriage return, the last one included.
  EXPECT_EQ(report.prompt, "Failed the following tests:\rSelfTest_3dTable\r");
  EXPECT_EQ(report.title, "Self Tests in bkMathsLib");
  EXPECT_EQ(report.style, platform::mb::kExclamation);
}
