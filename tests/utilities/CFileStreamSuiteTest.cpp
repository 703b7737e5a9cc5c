// CFileStream's built-in self-test suite: it passes in a folder holding the shipped reference file
// where the decimal separator is ".", and names exactly the test that fails otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "utilities/CFileStream.h"

using bku::CFileStream;
using testing_support::DecimalSeparatorScope;
using testing_support::ReadBytes;
using testing_support::RecordingSink;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

const std::string kReference = "3d ref.txt";

std::string ShippedReference() {
  const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return ReadBytes((root / "utilities" / "selftest" / kReference).string());
}

class CFileStreamSuite : public ::testing::Test {
 protected:
  void SetUp() override { bku::SetSelfTestFolder(dir_.Path()); }
  void TearDown() override { bku::SetSelfTestFolder(""); }

  bku::TestList Run() {
    bku::TestList failed;
    CFileStream().SelfTest_Main(failed);
    return failed;
  }

  ScratchFolder dir_;
  RecordingSink sink_;
};

}  // namespace

TEST_F(CFileStreamSuite, PassesWithTheShippedReferenceAndLeavesOnlyItsOwnFiles) {
  DecimalSeparatorScope dot('.');
  const std::string reference = ShippedReference();
  ASSERT_FALSE(reference.empty());
  WriteBytes(dir_.File(kReference), reference);
  EXPECT_EQ(Run(), bku::TestList{});
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_EQ(ReadBytes(dir_.File("3d try.txt")), reference);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("filestream.tst")));
  // Running again over the files of the first run gives the same answer.
  EXPECT_EQ(Run(), bku::TestList{});
}

TEST_F(CFileStreamSuite, NamesTheTableTestWhenTheReferenceDoesNotComeBack) {
  const std::string reference = ShippedReference();
  {
    // Written back with "," the reference cannot match.
    DecimalSeparatorScope comma(',');
    WriteBytes(dir_.File(kReference), reference);
    EXPECT_EQ(Run(), bku::TestList{"SelfTest_3dTable"});
  }
  DecimalSeparatorScope dot('.');
  std::string changed = reference;
  const std::size_t cell = changed.find("1.45");
  ASSERT_NE(cell, std::string::npos);
  changed.replace(cell, 4, "1.450");  // reads the same but is written back as "1.45"
  WriteBytes(dir_.File(kReference), changed);
  EXPECT_EQ(Run(), bku::TestList{"SelfTest_3dTable"});
  std::filesystem::remove(dir_.File(kReference));
  EXPECT_EQ(Run(), bku::TestList{"SelfTest_3dTable"});
}

TEST_F(CFileStreamSuite, MakesAMissingSelfTestFolder) {
  DecimalSeparatorScope dot('.');
  const std::string nested = dir_.File("made/here/");
  bku::SetSelfTestFolder(nested);
  EXPECT_EQ(Run(), bku::TestList{"SelfTest_3dTable"});  // no reference there
  EXPECT_TRUE(std::filesystem::is_directory(nested));
}

TEST_F(CFileStreamSuite, TestsWhoseFilesCannotBeWrittenFail) {
  DecimalSeparatorScope dot('.');
  WriteBytes(dir_.File(kReference), ShippedReference());
  // Folders stand where the tests write their files, so that every write fails, whoever runs the test.
  std::filesystem::create_directory(dir_.File("filestream.tst"));
  std::filesystem::create_directory(dir_.File("3d try.txt"));
  EXPECT_EQ(Run(), (bku::TestList{"SelfTest_ReadWrite", "SelfTest_TableRoundTrip", "SelfTest_3dTable"}));
}

TEST_F(CFileStreamSuite, TestsInAReadOnlyFolderFail) {
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  DecimalSeparatorScope dot('.');
  WriteBytes(dir_.File(kReference), ShippedReference());
  std::filesystem::permissions(dir_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bku::TestList failed = Run();
  std::filesystem::permissions(dir_.Path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(failed, (bku::TestList{"SelfTest_ReadWrite", "SelfTest_TableRoundTrip", "SelfTest_3dTable"}));
}
