// The track import: a circle logged at constant speed and lateral acceleration becomes a track of the right
// length; the settings, the boxes read wholly as numbers, the results texts, the large-gap message and its
// ratio, the map preview, failures, and the closing rules.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>

#include "DialogTestSupport.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "results/TrackImport.h"
#include "results/dialogs/frmImportTrack.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/AppSetting.h"
#include "track/Track.h"
#include "utilities/CImportColumnData.h"

namespace {

using velmoraui::frmImportTrack;
namespace trackimport = velmoraui::trackimport;

constexpr double kPi = 3.14159265358979;

class TrackImportTest : public ::testing::Test {
protected:
  TrackImportTest() {
    units_.SetUnits(velmora::eUCDistance, velmora::eUCDistance_m);
    units_.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_m_per_s);
    units_.SetUnits(velmora::eUCAcceleration, velmora::eUCAcceleration_m_per_s2);
    track_.SetUnits(&units_);
    // The column format: names on line 1, values from line 2, TABs.
    bku::CImportColumnData format;
    format.SetHeaderRow(1);
    format.SetFirstValueRow(2);
    format.SetDelimiter("\t");
    format.SettingsWriteToRegistry();
  }

  /// An arc of radius `radius` [m] over `angle` [rad], driven at 20 m/s: lateral acceleration v^2 / r.
  /// `firstStep` [m] lengthens the first step (the track's element 1, which the dialog takes as the gap).
  std::string Arc(double radius, double angle, int samples, const std::string& name = "arc.txt", double firstStep = 0) {
    std::ostringstream text;
    text.precision(12);
    text << "Lap Distance\tLateral Accel\tSpeed\n";
    const double length = radius * angle;
    for (int i = 0; i < samples; ++i)
      text << length * i / (samples - 1) + (i > 0 ? firstStep : 0.0) << "\t" << 400.0 / radius << "\t" << 20.0 << "\n";
    const std::string path = settings_.scratch_.File(name);
    std::ofstream(path) << text.str();
    return path;
  }
  /// Raises the dialog for the track and runs `act` on it while it is shown.
  void RaiseWith(const std::function<void(frmImportTrack&)>& act) {
    windows_.exec = [&act](QDialog& d) {
      act(static_cast<frmImportTrack&>(d));
      return d.result();
    };
    dialog_.Raise(track_);
  }

  QApplication& app_ = dialog_testing::App();
  dialog_testing::SettingsScope settings_;
  velmora::UnitsConverter units_;
  velmora::Track track_;
  dialog_testing::FakeWindows windows_;
  dialog_testing::FakeServices services_{windows_};
  frmImportTrack dialog_{units_, services_};
};

TEST(TrackImportLogic, BoxesAreReadWhollyAsNumbersInTheUsersFormat) {
  trackimport::Boxes boxes;
  boxes.gain = "50";
  boxes.offset = " 0.5 ";
  boxes.rotation = "15";
  boxes.lateralG = "  G Lat  ";
  const trackimport::Conversion c = trackimport::ReadConversion(boxes, true, false);
  EXPECT_EQ(c.gain, 0.5);
  EXPECT_EQ(c.offset, 0.5);
  EXPECT_EQ(c.rotation, 15);
  EXPECT_EQ(c.lateralG, "G Lat");
  EXPECT_TRUE(c.join);
  // "1,5" is no number where "." is the separator (it is not read as 1), and text is refused naming the box.
  for (auto [box, text, caption] : {std::tuple{&trackimport::Boxes::rotation, "1,5", "Rotation angle:"},
                                    std::tuple{&trackimport::Boxes::gain, "abc", "Lateral G gain:"},
                                    std::tuple{&trackimport::Boxes::offset, "", "Lateral G offset:"}}) {
    trackimport::Boxes bad;
    bad.*box = text;
    try {
      trackimport::ReadConversion(bad, false, false);
      ADD_FAILURE() << text;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), 13);
      EXPECT_EQ(e.Description(), std::string(caption) + " \"" + text + "\" is not a number");
    }
  }
  platform::SetUserDecimalSeparator(',');
  trackimport::Boxes comma;
  comma.rotation = "1,5";
  EXPECT_EQ(trackimport::ReadConversion(comma, false, false).rotation, 1.5);
  EXPECT_EQ(trackimport::OffsetText(5), "0,5");
  platform::SetUserDecimalSeparator('\0');
  EXPECT_EQ(trackimport::OffsetText(5), "0.5");
  EXPECT_EQ(trackimport::OffsetText(-12), "-1.2");
  // The gap message: none at 2.0, shown above it with the ratio to one decimal.
  EXPECT_EQ(trackimport::GapMessage(2.0), "");
  EXPECT_EQ(trackimport::GapMessage(2.26),
            "The gap between start and end is large (2.3 times the average element length).\r\nConsider using the "
            "Join Ends option unless you are deliberately creating an open track map i.e. not a circuit.");
}

TEST_F(TrackImportTest, ACircleBecomesATrackOfItsLengthWithTheMapShown) {
  const std::string path = Arc(100, 2 * kPi, 400);
  trackimport::Boxes stored;
  stored.fileName = path;
  trackimport::WriteSettings(stored);
  RaiseWith([&](frmImportTrack& d) {
    EXPECT_EQ(d.FileBox()->text().toStdString(), path);
    EXPECT_EQ(d.FileBox()->selectedText(), d.FileBox()->text());
    EXPECT_EQ(d.UnitsLabel(0)->text().toStdString(), units_.UnitsName(velmora::eUCAcceleration));
    EXPECT_EQ(d.UnitsLabel(2)->text().toStdString(), units_.UnitsName(velmora::eUCDistance));
    EXPECT_TRUE(d.ImportButton()->isDefault());
    d.JoinBox()->setChecked(true);
    QTest::mouseClick(d.ImportButton(), Qt::LeftButton);
    const std::string results = d.ResultsBox()->toPlainText().toStdString();
    EXPECT_EQ(results.rfind("Import succeeded. ", 0), 0u) << results;
    EXPECT_NE(results.find("Track length = "), std::string::npos);
    EXPECT_NE(results.find("Gap between start and end  = "), std::string::npos);
    EXPECT_TRUE(d.ResultsBox()->isReadOnly());
    EXPECT_TRUE(d.Map()->PictureShown());
    dialog_testing::ShowNow(d);
    dialog_testing::SavePicture(d, "frmImportTrack");
    QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
  });
  // The circle's circumference, within the sampling.
  EXPECT_NEAR(track_.TrackLength(velmora::eUCDistance_m), 2 * kPi * 100, 5.0);
  EXPECT_TRUE(services_.boxes.empty());
}

TEST_F(TrackImportTest, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  dialog_testing::ExpectTextsFit([this] { return std::unique_ptr<QWidget>(std::make_unique<frmImportTrack>(units_, services_)); },
                                 "frmImportTrack-fit");
}

TEST_F(TrackImportTest, ALargeGapWarnsWithItsRatioAndAFailureShowsTheReason) {
  const std::string half = Arc(100, kPi, 100, "half.txt", 20);
  RaiseWith([&](frmImportTrack& d) {
    d.FileBox()->setText(QString::fromStdString(half));
    d.JoinBox()->setChecked(false);
    d.Import();
    ASSERT_EQ(services_.boxes.size(), 1u);
    EXPECT_EQ(services_.boxes[0].style, platform::mb::kInformation);
    EXPECT_EQ(services_.boxes[0].title, "");
    const double ratio = track_.ElementLength(1) / (track_.TrackLength() / track_.ElementCount());
    EXPECT_GT(ratio, 2.0);
    EXPECT_EQ(services_.boxes[0].prompt, trackimport::GapMessage(ratio));
    // A channel the file does not hold: the exclamation message with the reason, which stays in the box, and
    // the track as it was.
    const double length = track_.TrackLength();
    d.SpeedBox()->setText("Velocity");
    d.Import();
    ASSERT_EQ(services_.boxes.size(), 2u);
    EXPECT_EQ(services_.boxes[1].style, platform::mb::kExclamation);
    EXPECT_EQ(services_.boxes[1].prompt.rfind("Import failed for the following reason:\r", 0), 0u);
    std::string reason = services_.boxes[1].prompt.substr(std::string("Import failed for the following reason:\r").size());
    std::erase(reason, '\r');  // the box shows CR LF as one line break
    EXPECT_EQ(d.ResultsBox()->toPlainText().toStdString(), reason);
    EXPECT_EQ(track_.TrackLength(), length);
    // A box that is no number is refused naming it; nothing is generated.
    d.SpeedBox()->setText(" Speed ");  // blanks around the name are dropped
    d.RotationBox()->setText("1,5");
    d.Import();
    ASSERT_EQ(services_.boxes.size(), 3u);
    EXPECT_EQ(services_.boxes[2].prompt, "Rotation angle: \"1,5\" is not a number");
    d.RotationBox()->setText("0");
    services_.boxes.clear();
    d.Import();
    EXPECT_EQ(services_.boxes.size(), 1u);  // the gap again, so the names matched
    EXPECT_TRUE(services_.reports.empty());
  });
}

TEST_F(TrackImportTest, AnEmptyFileBoxBrowsesFirstAndPathsThatAreNoRegularFileAreRefused) {
  const std::string path = Arc(100, 2 * kPi, 200);
  trackimport::WriteSettings(trackimport::Boxes{});
  RaiseWith([&](frmImportTrack& d) {
    d.FileBox()->clear();
    windows_.fileAnswers = {std::nullopt};
    d.Import();  // the file dialog cancelled: nothing happens
    ASSERT_EQ(windows_.fileRequests.size(), 1u);
    EXPECT_EQ(windows_.fileRequests[0].filter,
              "ASCII files (*.asc)|*.asc|PRN files (*.prn)|*.prn|All files (*.*)|*.*");
    EXPECT_TRUE(d.ResultsBox()->toPlainText().isEmpty());
    windows_.fileAnswers = {path};
    d.Import();
    EXPECT_EQ(d.FileBox()->text().toStdString(), path);
    EXPECT_EQ(d.FileBox()->cursorPosition(), d.FileBox()->text().size());
    EXPECT_TRUE(d.ResultsBox()->toPlainText().startsWith("Import succeeded. "));
    for (const std::string& bad : {std::string("/dev/zero"), settings_.scratch_.Path()}) {
      d.FileBox()->setText(QString::fromStdString(bad));
      d.Import();
      EXPECT_NE(d.ResultsBox()->toPlainText().toStdString().find("is not a regular file"), std::string::npos) << bad;
    }
    EXPECT_TRUE(services_.reports.empty());
  });
}

TEST_F(TrackImportTest, AnUnexpectedErrorIsReportedNotDropped) {
  const std::string path = Arc(100, 2 * kPi, 200);
  track_.SetResolution(0);  // generation succeeds, the refresh after it refuses
  RaiseWith([&](frmImportTrack& d) {
    d.FileBox()->setText(QString::fromStdString(path));
    d.Import();
    ASSERT_EQ(services_.reports.size(), 1u);
    EXPECT_EQ(services_.reports[0].source, "frmImportTrack.Import");
    EXPECT_EQ(services_.reports[0].condition.rfind("The track could not be imported: ", 0), 0u)
        << services_.reports[0].condition;
    d.reject();
  });
}

TEST_F(TrackImportTest, CloseStoresTheBoxesTheFrameDoesNotAndTheSpinnerStepsTenths) {
  RaiseWith([&](frmImportTrack& d) {
    d.SetOffsetSpinner(5);
    EXPECT_EQ(d.OffsetBox()->text(), "0.5");
    d.GainBox()->setText("50");
    d.LateralGBox()->setText("G Lat");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  trackimport::Boxes stored = trackimport::ReadSettings();
  EXPECT_EQ(stored.offset, "0.5");
  EXPECT_EQ(stored.gain, "50");
  EXPECT_EQ(stored.lateralG, "G Lat");
  RaiseWith([&](frmImportTrack& d) {
    EXPECT_EQ(d.GainBox()->text(), "50");
    d.GainBox()->setText("75");
    dialog_testing::ShowNow(d);
    d.close();  // the window's close box
  });
  EXPECT_EQ(trackimport::ReadSettings().gain, "50");
  RaiseWith([&](frmImportTrack& d) {
    QTest::mouseClick(d.HelpButton(), Qt::LeftButton);
    QTest::keyClick(d.GainBox(), Qt::Key_F1);
    d.reject();
  });
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1209, 1209}));
}

}  // namespace
