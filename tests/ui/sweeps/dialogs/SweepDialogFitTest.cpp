// The sweep dialogs in the faces of a Linux desktop, at its size and at 125 %: the parameter dialog on each
// of its panels (every group's parameters in the chooser), the report setup dialog with every option on, and
// the channel picker in both modes; every text fits its control and a picture of each is kept.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "../SweepFitSupport.h"
#include "SweepDialogTestSupport.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/dialogs/frmSweepChanList.h"
#include "sweeps/dialogs/frmSweepParamEdit.h"
#include "sweeps/dialogs/frmSweepReportEdit.h"

namespace {

using velmoraui::CSweepControl;

class SweepDialogFit : public sweep_dialog_testing::SweepDialogTest {
protected:
  /// The misfits of a dialog shown as it is now, its picture kept as `fit-<face>-<name>`.
  void Check(QWidget& dialog, const std::string& face, const std::string& name) {
    sweep_dialog_testing::SavePicture(dialog, "fit-" + face + "-" + name);
    const std::vector<std::string> misfits = sweep_fit::Misfits(dialog);
    std::string all;
    for (const std::string& m : misfits) all += "\n  " + m;
    EXPECT_TRUE(misfits.empty()) << face << " " << name << ":" << all;
    EXPECT_LE(dialog.width(), 1600);
    EXPECT_LE(dialog.height(), 1000 - 60);
  }
};

TEST_F(SweepDialogFit, TheParameterDialogFitsOnEachPanelWithEveryParameter) {
  velmoraui::SweepParamEditor editor(Params(), *services_);
  for (const sweep_fit::Face& face : sweep_fit::Faces()) {
    SCOPED_TRACE(face.name);
    sweep_fit::FontScope font(face.points);
    // The range panel with a step worked out to every digit it has: a parameter without a declared field,
    // whose numbers are shown in full (a declared one shows its field's decimals).
    CSweepControl range(&Params());
    range.SetParam(Params().Item("Fixed aero %F"));
    range.SetRangeAutoStep(true);
    range.SetRangeStart(-0.5);
    range.SetRangeEnd(1.5);
    range.SetCount(7);
    editor.SetState(range.State());
    {
      velmoraui::frmSweepParamEdit dialog(editor);
      dialog.show();
      QApplication::processEvents();
      ASSERT_EQ(dialog.StepBox()->text().toStdString(), "0.333333333333333");
      Check(dialog, face.name, "frmSweepParamEdit-range");
      // Every group's parameters, each in the chooser.
      for (int g = 0; g < dialog.GroupCombo()->count(); ++g) {
        dialog.GroupCombo()->setCurrentIndex(g);
        emit dialog.GroupCombo()->activated(g);
        QApplication::processEvents();
        const std::vector<std::string> misfits = sweep_fit::Misfits(dialog);
        std::string all;
        for (const std::string& m : misfits) all += "\n  " + m;
        EXPECT_TRUE(misfits.empty()) << dialog.GroupCombo()->currentText().toStdString() << ":" << all;
      }
    }
    // The file panel with a long file name, and the empty dialog.
    CSweepControl files(&Params());
    files.SetParam(Params().Item("Suspension module file"));
    files.StringAdd(ProjectFolder() + "/suspension-with-the-long-travel-dampers.sus", 0);
    editor.SetState(files.State());
    {
      velmoraui::frmSweepParamEdit dialog(editor);
      Check(dialog, face.name, "frmSweepParamEdit-files");
    }
    editor.SetState(CSweepControl(&Params()).State());
    {
      velmoraui::frmSweepParamEdit dialog(editor);
      Check(dialog, face.name, "frmSweepParamEdit-empty");
    }
  }
}

TEST_F(SweepDialogFit, TheReportSetupDialogAndThePickerFit) {
  velmoraui::SweepReportEditor editor(*channels_, *services_);
  velmoraui::CSweepReport report(channels_.get());
  report.SetOutputFolder(ProjectFolder() + "/sweep results of the long test session");
  report.SetSaveReportFile(true);
  report.SetExportResults(true);
  report.SetExportAllChannels(false);
  report.SetReportSpecials(7);
  report.SetReportMetrics(true);
  std::vector<std::string> names(41);
  std::vector<int32_t> bits(41);
  names[1] = "SP";
  bits[1] = 15;
  names[2] = "ZAN_FL";
  bits[2] = 5;
  report.SetReportChannelsList(names);
  report.SetReportMetricsList(bits);
  report.SetExportChannelsList(names);
  for (const sweep_fit::Face& face : sweep_fit::Faces()) {
    SCOPED_TRACE(face.name);
    sweep_fit::FontScope font(face.points);
    editor.SetState(report.State());
    {
      velmoraui::frmSweepReportEdit dialog(editor);
      Check(dialog, face.name, "frmSweepReportEdit");
    }
    for (int mode : {1, 2}) {
      velmoraui::frmSweepChanList picker(editor, mode);
      picker.show();
      QApplication::processEvents();
      ASSERT_GT(picker.Selected()->count(), 0);
      picker.Selected()->setCurrentRow(0);
      Check(picker, face.name, mode == 1 ? "frmSweepChanList-channels" : "frmSweepChanList-metrics");
    }
  }
}

}  // namespace
