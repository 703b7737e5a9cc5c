// The table resize dialog.
#include "editors/framework/frmResizeTable.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "shell/MMessage.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui::editors {


// Builds the fixed parts once. The captions given here are placeholders that Raise replaces for
// the table at hand, and the same dialog object can be raised again for another table.
frmResizeTable::frmResizeTable(EditorEnvironment& env, QWidget* parent) : QDialog(parent), env_(env) {
  setObjectName("frmResizeTable");
  // The title bar has no close button, so the user leaves by OK, Cancel or Esc.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // A label and its box per count, the buttons at the right; the dialog takes the size they need.
  auto* layout = new QGridLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The label and box pointers are passed by reference, so each call below fills the two members
  // it is given.
  const auto row = [this, layout](const char* caption, int line, QLabel*& label, QLineEdit*& box) {
    label = new QLabel(caption, this);
    // A count's box asks for the room of eight digits in the font it has.
    auto* count = new NumberBox(this);
    count->SetDigits(8);
    box = count;
    layout->addWidget(label, line, 0);
    layout->addWidget(box, line, 1);
  };
  row("Number of row ordinates:", 0, labRows_, txtRowOrdinateCount_);
  row("Number of column ordinates:", 1, labColumns_, txtColOrdinateCount_);
  row("Number of page ordinates:", 2, labPages_, txtPageOrdinateCount_);
  cmdOk_ = new QPushButton("OK", this);
  cmdOk_->setDefault(true);
  cmdCancel_ = new QPushButton("Cancel", this);
  layout->addWidget(cmdOk_, 0, 2);
  layout->addWidget(cmdCancel_, 1, 2);
  layout->setRowStretch(3, 1);
  connect(cmdOk_, &QPushButton::clicked, this, &frmResizeTable::OkClicked);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmResizeTable::CancelClicked);
}

void frmResizeTable::Raise(const platform::DoubleArray& arTable, const std::string& asTableName,
                           const std::string& asRowName, const std::string& asColumnName,
                           const std::string& asPageName, int32_t aeTableType) {
  // The table is copied, and OkClicked reshapes this copy anew at each attempt, so a refused size
  // leaves nothing behind for the next try.
  table_ = arTable;
  type_ = aeTableType;
  // Set before the dialog shows, because Esc rejects it without passing through CancelClicked;
  // only an accepted OK clears the flag.
  cancelled_ = true;
  const TableCounts counts = CountsOf(table_, type_);
  txtRowOrdinateCount_->setText(QString::number(counts.rows));
  txtColOrdinateCount_->setText(QString::number(counts.columns));
  txtPageOrdinateCount_->setText(IsPaged(type_) ? QString::number(counts.pages) : QString());
  setWindowTitle(QString::fromStdString("Resize " + asTableName + " Table"));
  labRows_->setText(QString::fromStdString("Number of " + asRowName + " values"));
  labColumns_->setText(QString::fromStdString("Number of " + asColumnName + " values"));
  labPages_->setText(QString::fromStdString("Number of " + asPageName + " values"));
  // A point list has a fixed number of columns, so their count is not offered; OkClicked takes it
  // from the table instead of the hidden box.
  SetShown(*labColumns_, type_ != eTableTypeXY);
  SetShown(*txtColOrdinateCount_, type_ != eTableTypeXY);
  const bool pages = type_ == eTableTypeEditablePages || type_ == eTableTypePages || type_ == eTableTypePagesFromZero;
  SetShown(*labPages_, pages);
  SetShown(*txtPageOrdinateCount_, pages);
  env_.windows.ExecDialog(*this);
}

void frmResizeTable::OkClicked() {
  // A count below 1 becomes 1: both 0 and -3 ask for a single row, so a reshaped table has at
  // least one ordinate per axis.
  const auto count = [](const QLineEdit* box) {
    const int32_t n = Services::ValueToLong(platform::Variant(box->text().toStdString()));
    return n <= 0 ? 1 : n;
  };
  const int32_t rows = count(txtRowOrdinateCount_), columns = count(txtColOrdinateCount_);
  const int32_t pages = IsPaged(type_) ? count(txtPageOrdinateCount_) : 1;
  // A point list keeps its two columns.
  const int32_t listColumns = CountsOf(table_, type_).columns > 0 ? CountsOf(table_, type_).columns : 2;
  // The new counts and the cleared cancel flag are set only after the reshape succeeds. After a
  // refusal the dialog still counts as cancelled and the counts accepted before stand.
  try {
    resized_ = ResizeTableArray(table_, type_, rows, type_ == eTableTypeXY ? listColumns : columns, pages);
  } catch (const platform::Error& e) {
    env_.messages.MessageShow(e.Description(), 48, "");
    return;
  }
  rowCountNew_ = rows;
  colCountNew_ = type_ == eTableTypeXY ? listColumns : columns;
  pageCountNew_ = pages;
  cancelled_ = false;
  accept();
}

void frmResizeTable::CancelClicked() {
  cancelled_ = true;
  reject();
}

platform::DoubleArray frmResizeTable::ResizeTable(const platform::DoubleArray& arTableOrig, int32_t aeTableType,
                                                  int32_t anRowCountNew, int32_t anColCountNew,
                                                  int32_t anPageCountNew) const {
  // Each -1 is replaced on its own. With type -1, 5 rows, -1 columns and 2 pages, the table gets
  // the type of the last Raise, 5 rows, the columns accepted last and 2 pages. Before any OK the
  // accepted counts are 1.
  const int32_t type = aeTableType == -1 ? type_ : aeTableType;
  return ResizeTableArray(arTableOrig, type, anRowCountNew == -1 ? rowCountNew_ : anRowCountNew,
                          anColCountNew == -1 ? colCountNew_ : anColCountNew,
                          anPageCountNew == -1 ? pageCountNew_ : anPageCountNew);
}

}  // namespace velmoraui::editors
