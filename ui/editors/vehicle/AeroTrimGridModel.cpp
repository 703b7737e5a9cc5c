// The trim grid model, its selection texts and its resize.
#include "editors/vehicle/AeroTrimGridModel.h"

#include <QFont>

#include <algorithm>
#include <memory>

namespace velmoraui::editors {

namespace {

using platform::Bounds;

QString Q(const std::string& s) { return QString::fromStdString(s); }

/// The upper bound of a dimension, 0 for an array without it.
int32_t Upper(const velmora::AeroTrimSet::ItemArray& a, int dim) { return a.Rank() >= dim ? a.UBound(dim) : 0; }

/// Elements 1..n of a name array, empty where the array is shorter.
std::vector<std::string> NamesOf(const platform::StringArray& names, int32_t n) {
  // A negative n counts as 0 and gives an empty list, as the loop below then does not run either.
  std::vector<std::string> out(static_cast<std::size_t>(std::max(n, 0)));
  for (int32_t i = 1; i <= n; ++i)
    if (names.Contains(i)) out[static_cast<std::size_t>(i - 1)] = names(i);
  return out;
}

// The reverse of NamesOf: two names give an array 0..2 with the first at element 1, and element 0
// is left unset. An empty list still gives a one-dimensional array, 0..0.
platform::StringArray NameArray(const std::vector<std::string>& names) {
  platform::StringArray out(Bounds{0, static_cast<int32_t>(names.size())});
  for (std::size_t i = 0; i < names.size(); ++i) out(static_cast<int32_t>(i) + 1) = names[i];
  return out;
}

}  // namespace

AeroTrimGridModel::AeroTrimGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Any value other than the selection mode falls back to editing. The ticks are left as they are,
// and Load reads the mode to fill them, so the mode must be set before Load if the items' own
// selected flags are to appear as ticks.
void AeroTrimGridModel::SetMode(int32_t mode) {
  beginResetModel();
  mode_ = mode == eTrimGridSelection ? eTrimGridSelection : eTrimGridEdit;
  endResetModel();
}

void AeroTrimGridModel::Load(const velmora::AeroTrimSet& set) {
  const velmora::AeroTrimSet::ItemArray grid = set.TrimGridItems();
  const int32_t nF = std::max(Upper(grid, 1), 0), nR = std::max(Upper(grid, 2), 0);
  beginResetModel();
  front_ = NamesOf(set.TrimGridNamesFront(), nF);
  rear_ = NamesOf(set.TrimGridNamesRear(), nR);
  items_.assign(static_cast<std::size_t>(nF) * static_cast<std::size_t>(nR), nullptr);
  ticked_.assign(items_.size(), 0);
  for (int32_t i = 1; i <= nF; ++i)
    for (int32_t j = 1; j <= nR; ++j) {
      ItemRef item = grid(i, j);
      // A gap in the set's grid gets a fresh item, so that after loading Item() is null only
      // outside the data cells. The set receives that new item only when StoreInto writes the grid
      // back.
      if (!item) item = std::make_shared<velmora::AeroTrimItem>();
      const std::size_t at = CellIndex(i + 1, j + 1);
      // In edit mode each tick starts clear, whatever the item's selected flag says.
      ticked_[at] = mode_ == eTrimGridSelection && item->IsSelected() ? 1 : 0;
      items_[at] = std::move(item);
    }
  // The old current cell may lie outside the new grid, so it is dropped; -1 fails IsDataCell and
  // is never painted.
  currentRow_ = currentColumn_ = -1;
  endResetModel();
}

// With names false the set keeps its own name arrays and only the items are replaced. The ticks
// are not written as such: setData has already put a user's tick into the item's selected flag.
void AeroTrimGridModel::StoreInto(velmora::AeroTrimSet& set, bool names) const {
  const int32_t nF = FrontCount(), nR = RearCount();
  if (names) {
    set.SetTrimGridNamesFront(NameArray(front_));
    set.SetTrimGridNamesRear(NameArray(rear_));
  }
  velmora::AeroTrimSet::ItemArray grid(Bounds{0, nF}, Bounds{0, nR});
  for (int32_t i = 1; i <= nF; ++i)
    for (int32_t j = 1; j <= nR; ++j) grid(i, j) = items_[CellIndex(i + 1, j + 1)];
  set.SetTrimGridItems(grid);
}

// Two heading rows and two heading columns come before the data: with 3 front and 2 rear items the
// data cells are rows 2..4 and columns 2..3.
bool AeroTrimGridModel::IsDataCell(int32_t row, int32_t column) const noexcept {
  return row >= 2 && column >= 2 && row < FrontCount() + 2 && column < RearCount() + 2;
}

AeroTrimGridModel::ItemRef AeroTrimGridModel::Item(int32_t row, int32_t column) const {
  return IsDataCell(row, column) ? items_[CellIndex(row, column)] : nullptr;
}

void AeroTrimGridModel::SetFrontName(int32_t i, const std::string& name) {
  if (i < 1 || i > FrontCount()) return;
  front_[static_cast<std::size_t>(i - 1)] = name;
  // Names count from 1 and stand in column 1 after the two heading rows, so front name 1 is shown
  // in row 2.
  const QModelIndex at = index(i + 1, 1);
  emit dataChanged(at, at);
}

void AeroTrimGridModel::SetRearName(int32_t j, const std::string& name) {
  if (j < 1 || j > RearCount()) return;
  rear_[static_cast<std::size_t>(j - 1)] = name;
  const QModelIndex at = index(1, j + 1);
  emit dataChanged(at, at);
}

bool AeroTrimGridModel::Ticked(int32_t row, int32_t column) const {
  return IsDataCell(row, column) && ticked_[CellIndex(row, column)] != 0;
}

// Changes the tick alone, in either mode; the item's selected flag stays as it was. setData is the
// path that changes both.
void AeroTrimGridModel::SetTicked(int32_t row, int32_t column, bool ticked) {
  if (!IsDataCell(row, column)) return;
  ticked_[CellIndex(row, column)] = ticked ? 1 : 0;
  const QModelIndex at = index(row, column);
  emit dataChanged(at, at, {Qt::CheckStateRole});
}

// The pairs come out front by front, with the rear items running fastest, and start at element 1
// of the result. Without a tick the result holds element 0 only.
platform::StringArray AeroTrimGridModel::Selections() const {
  std::vector<std::string> pairs;
  for (int32_t i = 1; i <= FrontCount(); ++i)
    for (int32_t j = 1; j <= RearCount(); ++j)
      if (ticked_[CellIndex(i + 1, j + 1)] != 0)
        pairs.push_back(FrontName(i) + velmora::AeroTrimSet::kSelectionSeparator + RearName(j));
  return NameArray(pairs);
}

void AeroTrimGridModel::ApplySelections(const platform::StringArray& selections) {
  if (selections.Rank() != 1) return;
  for (int32_t k = std::max(selections.LBound(), 0); k <= selections.UBound(); ++k) {
    const std::string& text = selections(k);
    const std::size_t tilde = text.find(velmora::AeroTrimSet::kSelectionSeparator);
    // A text must hold the separator exactly once; with none or with two it cannot be split into
    // one front and one rear name, so it is passed over.
    if (tilde == std::string::npos || text.find(velmora::AeroTrimSet::kSelectionSeparator, tilde + 1) != std::string::npos)
      continue;
    const std::string front = text.substr(0, tilde), rear = text.substr(tilde + 1);
    int32_t row = -1, column = -1;
    for (int32_t i = 1; i <= FrontCount(); ++i)
      if (FrontName(i) == front) row = i + 1;
    for (int32_t j = 1; j <= RearCount(); ++j)
      if (RearName(j) == rear) column = j + 1;
    // Both names must be in the grid. Ticks are only added here, so those already set stay beside
    // the applied ones.
    if (row > 0 && column > 0) SetTicked(row, column, true);
  }
}

void AeroTrimGridModel::SetCurrent(int32_t row, int32_t column) {
  const int32_t oldRow = currentRow_, oldColumn = currentColumn_;
  currentRow_ = row;
  currentColumn_ = column;
  // The position is stored in both modes, but CellColour marks it in edit mode only, so selection
  // mode needs no repaint.
  if (mode_ != eTrimGridEdit) return;
  // The cell being left is announced as well as the new one, otherwise it would keep its
  // highlight. IsDataCell filters out -1 and heading positions.
  for (const auto& [r, c] : {std::pair{oldRow, oldColumn}, std::pair{row, column}})
    if (IsDataCell(r, c)) emit dataChanged(index(r, c), index(r, c), {Qt::BackgroundRole});
}

QColor AeroTrimGridModel::CellColour(int32_t row, int32_t column) const {
  if (row < 2 && column < 2) return CornerColour();
  const ItemRef item = Item(row, column);
  // Heading cells outside the corner have no item and get an invalid colour, which data() turns
  // into an empty value so that the view keeps its own background.
  if (!item) return QColor();
  const bool current = mode_ == eTrimGridEdit && row == currentRow_ && column == currentColumn_;
  if (item->IsAvailable()) return current ? CurrentAvailableColour() : AvailableColour();
  return current ? CurrentUnavailableColour() : UnavailableColour();
}

void AeroTrimGridModel::ItemChanged(int32_t row, int32_t column) {
  // No role is named, so the view refreshes the whole cell; call this after changing an item
  // outside the model, which cannot notice it.
  if (IsDataCell(row, column)) emit dataChanged(index(row, column), index(row, column));
}

// A table has no child rows, so a valid parent gives 0; columnCount follows the same rule.
int AeroTrimGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FrontCount() + 2; }

int AeroTrimGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RearCount() + 2;
}

QVariant AeroTrimGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int32_t row = index.row(), column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      // The group heading is returned for every column from 2 on, not just the first. The four
      // corner cells match none of these cases and stay blank.
      if (row == 0 && column >= 2) return QStringLiteral("Rear Items");
      if (column == 0 && row >= 2) return QStringLiteral("Front Items");
      // Column 2 shows rear name 1, hence the offset of one; the front names below follow the same
      // rule by row.
      if (row == 1 && column >= 2) return Q(RearName(column - 1));
      if (column == 1 && row >= 2) return Q(FrontName(row - 1));
      return {};
    case Qt::BackgroundRole: {
      const QColor colour = CellColour(row, column);
      return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::CheckStateRole:
      if (mode_ == eTrimGridSelection && IsDataCell(row, column)) return Ticked(row, column) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignCenter);
    case Qt::FontRole:
      if (row < 2 || column < 2) {
        QFont bold;
        // Only the outer row and column are bold; the names in row 1 and column 1 get the plain
        // font.
        bold.setBold(row == 0 || column == 0);
        return bold;
      }
      return {};
    default:
      return {};
  }
}

bool AeroTrimGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || mode_ != eTrimGridSelection) return false;
  const int32_t row = index.row(), column = index.column();
  const ItemRef item = Item(row, column);
  if (!item) return false;
  if (!item->IsAvailable()) {
    // A refused click still clears the tick, and the change signal this sends makes the view
    // redraw the box before the listener hears of the refusal.
    SetTicked(row, column, false);
    emit tickRefused(row, column);
    return false;
  }
  const bool ticked = value.toInt() == Qt::Checked;
  SetTicked(row, column, ticked);
  // The tick and the item's flag are both updated before cellTicked goes out, so a listener finds
  // them in agreement.
  item->SetIsSelected(ticked);
  emit cellTicked(row, column);
  return true;
}

Qt::ItemFlags AeroTrimGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Unavailable items are checkable too: the click has to reach setData, which refuses it and
  // emits tickRefused.
  if (mode_ == eTrimGridSelection && IsDataCell(index.row(), index.column())) f |= Qt::ItemIsUserCheckable;
  return f;
}

namespace trimgrid {

bool CountsAllowed(int32_t front, int32_t rear) noexcept {
  // The product is formed in 64 bits, so it cannot overflow for any pair of 32-bit counts.
  return front > 0 && rear > 0 && front <= kMaxCount && rear <= kMaxCount &&
         static_cast<int64_t>(front) * static_cast<int64_t>(rear) <= kMaxItems;
}

bool Resize(velmora::AeroTrimSet& set, int32_t front, int32_t rear) {
  const velmora::AeroTrimSet::ItemArray old = set.TrimGridItems();
  const int32_t oldFront = std::max(Upper(old, 1), 0), oldRear = std::max(Upper(old, 2), 0);
  // False means that nothing was changed, either because the counts are not allowed or because the
  // grid already has this size.
  if (!CountsAllowed(front, rear) || (front == oldFront && rear == oldRear)) return false;
  velmora::AeroTrimSet::ItemArray grid(Bounds{0, front}, Bounds{0, rear});
  for (int32_t i = 1; i <= front; ++i)
    for (int32_t j = 1; j <= rear; ++j) {
      // Items keep their position: growing from 2 by 2 to 3 by 2 keeps the four old items and
      // creates two, while shrinking leaves out those beyond the new edge.
      AeroTrimGridModel::ItemRef item = i <= oldFront && j <= oldRear ? old(i, j) : nullptr;
      grid(i, j) = item ? std::move(item) : std::make_shared<velmora::AeroTrimItem>();
    }
  const platform::StringArray oldNamesF = set.TrimGridNamesFront(), oldNamesR = set.TrimGridNamesRear();
  // The names are cut or padded with empty ones to the new counts, so that they stay in step with
  // the items.
  set.SetTrimGridNamesFront(NameArray(NamesOf(oldNamesF, front)));
  set.SetTrimGridNamesRear(NameArray(NamesOf(oldNamesR, rear)));
  set.SetTrimGridItems(grid);
  return true;
}

}  // namespace trimgrid
}  // namespace velmoraui::editors
