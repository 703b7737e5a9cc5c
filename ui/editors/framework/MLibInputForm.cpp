// Validity check, column widths, component file lists and list selection.
#include "editors/framework/MLibInputForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/GridModel.h"
#include "event/SimEvent.h"
#include "foundation/DataComponent.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "platform/MousePointer.h"
#include "shell/ValidityReport.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui::editors::MLibInputForm {

// Shared helpers that keep no state between calls: each works only on the widgets, grids or texts
// handed to it. A component file box is filled from a scan of the project folder, with " none"
// ahead of the titles; its chosen text goes back through NoneToEmpty, and a stored title is found
// again by SelectItemInList. The two grid layouts size the grid first and then write titles into
// it, so they replace whatever layout it had. The validity check turns engine errors into a
// reported warning and a cancel, while the folder and list helpers answer with an empty list or
// false.
bool DataValidityCheck(EditorEnvironment& env, const velmora::DataComponent& object, bool whole, QWidget* owner) {
  try {
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kDefault);
    std::string status;
    bool valid = false;
    const auto* event = dynamic_cast<const velmora::SimEvent*>(&object);
    if (whole && event != nullptr)
      valid = event->IsValidAll(status);
    else
      valid = object.IsValid(status);
    // A status text that comes with a valid result is dropped.
    if (valid) return false;
    // Without windows nobody can be asked, so the problems are logged and the data is used; a
    // batch run is not stopped by doubtful data.
    if (env.app.NoGui) {
      LogDataProblems(env.messages, status);
      return false;
    }
    // The dialog answers whether to use the data, the caller wants to know whether to cancel,
    // hence the negation on return.
    const bool apply = env.windows.WarnDialog(
        owner, kDataProblemsFound, "This means that results will probably not be valid. \r\nUse this data anyway?", status);
    return !apply;
  } catch (const platform::Error& e) {
    // A check that cannot judge the data keeps it from being used, and says why.
    env.messages.Report("MLibInputForm.DataValidityCheck", "There was an error while checking the data", "",
                        eSevWarning, &e);
    return true;
  }
}

void GridHeadersSet(GridModel& grid, int32_t dataRows, int32_t extraFixedColumns, bool indexColumn,
                    const std::vector<std::string>& titles) {
  const int32_t index = indexColumn ? 1 : 0;
  // An odd title left over at the end forms no pair and gets no column: five titles give two
  // columns.
  const auto pairs = static_cast<int32_t>(titles.size() / 2);
  // With 3 data rows, two pairs, an index column and one extra fixed column this makes 5 rows by 3
  // columns, of which 2 rows and 2 columns are fixed. A negative row count is taken as 0, leaving
  // just the title rows.
  grid.Reset(std::max(dataRows, 0) + 2, index + pairs, 2, index + extraFixedColumns);
  if (indexColumn) {
    grid.At(0, 0).text = "Index";
    for (int32_t r = 2; r < grid.Rows(); ++r) grid.At(r, 0).text = QString::number(r - 1);
  }
  for (int32_t i = 0; i < pairs; ++i) {
    grid.At(0, index + i).text = QString::fromStdString(titles[2 * i]);
    grid.At(1, index + i).text = QString::fromStdString("[" + titles[2 * i + 1] + "]");
  }
  for (int32_t c = 0; c < grid.Columns(); ++c) grid.At(0, c).bold = true;
}

void Grid2DHeadersSet(GridModel& grid, int32_t dataColumns, int32_t dataRows, const std::string& columnTitle,
                      const std::string& columnUnits, const std::string& rowTitle, const std::string& rowUnits,
                      const std::string& valueTitle, const std::string& valueUnits) {
  // There is at least one value column beside the row ordinates, even for a table without data
  // columns.
  const int32_t columns = std::max(dataColumns + 1, 2);
  // The third extra row holds the column ordinates. It lies below the two fixed rows, and no
  // column is fixed, so both sets of ordinates are ordinary cells here, unlike the index column of
  // the list layout.
  grid.Reset(std::max(dataRows, 0) + 3, columns, 2, 0);
  for (int32_t c = 1; c < columns; ++c) {
    grid.At(0, c).text = QString::fromStdString(columnTitle + " [" + columnUnits + "]");
    grid.At(0, c).bold = true;
    grid.At(1, c).text = QString::fromStdString(valueTitle + " [" + valueUnits + "]");
    grid.At(2, c).bold = true;
  }
  grid.At(1, 0).text = QString::fromStdString(rowTitle + " [" + rowUnits + "]");
  grid.At(1, 0).bold = true;
  for (int32_t r = 2; r < grid.Rows(); ++r) grid.At(r, 0).bold = true;
  grid.At(2, 0).background = QColor(200, 200, 200);
}

void ValueFrameSet(QLabel& label) {
  label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A throwaway box under the same parent, made only to ask for the height of an entry box there;
  // it is gone again when the function returns.
  const QLineEdit box(label.parentWidget());
  label.setMinimumHeight(box.sizeHint().height());
  // Only the vertical part is replaced; the label keeps its horizontal alignment.
  label.setAlignment((label.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

// The match is exact, so "None" or "none " passes through as a real name.
std::string NoneToEmpty(const std::string& text) { return text == " none" || text == "none" ? std::string() : text; }

std::vector<int32_t> ColumnWidthsApply(std::vector<int32_t> widths, int32_t fixedColumns,
                                       const std::vector<int32_t>& spec) {
  const auto columns = static_cast<int32_t>(widths.size());
  if (spec.empty()) return widths;
  // A -1 means the total form only in first place. In a later pair it is a block like any other
  // negative number, starting at column 0.
  if (spec[0] == -1) {
    const int32_t n = columns - fixedColumns;
    if (n > 0 && spec.size() > 1) {
      // The total is divided among the data columns, but the minimum is applied to the header
      // columns too: 4 columns with 1 fixed and a total of 1000 give each of the four at least
      // 333.
      const auto least = static_cast<int32_t>(std::lround(static_cast<double>(spec[1]) / n));
      for (int32_t& w : widths) w = std::max(w, least);
    }
    return widths;
  }
  // Pairs act in order, each on the widths the earlier ones left; a last number without a partner
  // is ignored.
  for (std::size_t i = 0; i + 1 < spec.size(); i += 2) {
    const int32_t column = spec[i], least = spec[i + 1];
    if (column >= 0) {
      if (column < columns) widths[column] = std::max(widths[column], least);
      continue;
    }
    // For example -3 names the block that starts at column 2.
    const int32_t first = -column - 1;
    if (first >= columns) continue;
    int64_t sum = 0;
    for (int32_t c = first; c < columns; ++c) sum += widths[c];
    if (sum >= least) continue;
    const int32_t count = columns - first;
    // Three columns of 100 with the pair (-2, 400): columns 1 and 2 sum to 200, so each lacks 100,
    // which goes up to 105, and both end at 205.
    auto share = static_cast<int32_t>(std::lround(static_cast<double>(least - sum) / count));
    if (share % 15 != 0) share += 15 - share % 15;
    for (int32_t c = first; c < columns; ++c) widths[c] += share;
  }
  return widths;
}

std::vector<std::string> ComponentFileTitles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> titles;
  const std::size_t dot = pattern.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
  // With the error code a folder that cannot be opened gives no entries instead of an exception,
  // so the list comes back empty.
  std::error_code ec;
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    const std::size_t at = name.rfind('.');
    // A name without a dot has no extension, and one whose only dot comes first would have an
    // empty title.
    if (at == std::string::npos || at == 0) continue;
    if (!platform::EqualsIgnoreCase(name.substr(at + 1), extension)) continue;
    const std::string title = name.substr(0, at);
    if (title == "." || title == "..") continue;  // names the component lookup refuses
    titles.push_back(title);
  }
  // Sorting must come first, since unique drops only neighbours. Equal titles arise where names
  // differ just in the case of their extension, such as a.rub and a.RUB.
  std::sort(titles.begin(), titles.end());
  titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
  return titles;
}

void ComponentFileListFill(QWidget& comboBox, const std::string& folder, const std::string& pattern) {
  auto* combo = qobject_cast<QComboBox*>(&comboBox);
  if (combo == nullptr) return;
  combo->clear();
  // Added before the titles so that it is entry 0, which is selected below.
  combo->addItem(" none");
  for (const std::string& title : ComponentFileTitles(folder, pattern)) combo->addItem(QString::fromStdString(title));
  combo->setCurrentIndex(0);
}

std::string ComponentFileMissingText(const std::string& kind, const std::string& file, const std::string& formKind) {
  return "Could not find " + kind + " file: " + file + " which is specified in the " + formKind +
         " data setup form.\r\rSelect a different file from those available or move the file to the current "
         "project folder.";
}

void ComponentFileMissingMessage(EditorEnvironment& env, const std::string& kind, const std::string& file,
                                 const std::string& formKind) {
  env.messages.MessageShow(ComponentFileMissingText(kind, file, formKind), 48, "");
}

bool SelectItemInList(EditorEnvironment& env, QWidget* target, const std::string& itemText) {
  return SelectItemInList(target, itemText, [&env](const std::string& source, const std::string& condition) {
    env.messages.ReportInternalFault(source, condition);
  });
}

bool SelectItemInList(QWidget* target, const std::string& itemText,
                      const std::function<void(const std::string&, const std::string&)>& internalFault) {
  auto* list = qobject_cast<QListWidget*>(target);
  auto* combo = qobject_cast<QComboBox*>(target);
  if (list == nullptr && combo == nullptr) {
    // The callback may be empty; the wrong target then just answers false.
    if (internalFault)
      internalFault("MLibInputForm.SelectItemInList",
                    "Not (TypeOf acTarget Is ListBox) And Not (TypeOf acTarget Is ComboBox)");
    return false;
  }
  const int count = list != nullptr ? list->count() : combo->count();
  const auto select = [&](int i) {
    if (list != nullptr) {
      QListWidgetItem* item = list->item(i);
      list->setCurrentRow(i);
      // The current row and the selection are separate in a list, and whether the first brings the
      // second depends on the selection mode, so both are set.
      item->setSelected(true);
      if ((item->flags() & Qt::ItemIsUserCheckable) != 0) item->setCheckState(Qt::Checked);
    } else {
      combo->setCurrentIndex(i);
    }
  };
  // Empty text never searches for an entry with empty text; it takes the first one, or fails on an
  // empty list.
  if (itemText.empty()) {
    if (count == 0) return false;
    select(0);
    return true;
  }
  // The first match wins, and without a match the present selection stays as it was.
  const std::string wanted = platform::FoldCase(itemText);
  for (int i = 0; i < count; ++i) {
    const std::string text = (list != nullptr ? list->item(i)->text() : combo->itemText(i)).toStdString();
    if (platform::FoldCase(text) == wanted) {
      select(i);
      return true;
    }
  }
  return false;
}

}  // namespace velmoraui::editors::MLibInputForm
