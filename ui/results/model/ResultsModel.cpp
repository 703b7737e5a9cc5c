// The window's results model.
#include "results/model/ResultsModel.h"

#include <utility>

namespace velmoraui {

ResultsModel::ResultsModel(QObject* parent)
    : QAbstractTableModel(parent), results_(RunResults::Empty()), reference_(RunResults::Empty()) {}

void ResultsModel::SetResults(SharedResults results, SharedResults reference) {
  beginResetModel();
  // A null pointer becomes the empty results, so the other methods can use results_ without a
  // check.
  results_ = results ? std::move(results) : RunResults::Empty();
  reference_ = reference ? std::move(reference) : RunResults::Empty();
  endResetModel();
  emit ResultsReplaced();
}

void ResultsModel::EndRun() { emit RunEnded(); }

int ResultsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : results_->View().StateCount();
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
  // Without states there are no columns either, whatever channel range the results give.
  if (parent.isValid() || results_->View().StateCount() == 0) return 0;
  return results_->LastChannel() - results_->FirstChannel() + 1;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != kValueRole) return {};
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  // Columns count from the first channel and rows from state 1: with first channel 5, row 0 and
  // column 2 read channel 7 at state 1.
  return results_->View().At(results_->FirstChannel() + index.column(), index.row() + 1);
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0) return {};
  // Sections out of range get an empty answer, as cells do.
  if (orientation == Qt::Vertical) return section < rowCount() ? QVariant(section + 1) : QVariant();
  return section < columnCount() ? QVariant(results_->FirstChannel() + section) : QVariant();
}

}  // namespace velmoraui
