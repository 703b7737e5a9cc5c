// The columns an importer read, as a grid: the column names as headers, one row per line of values.
#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>

namespace bku {
class CImportColumnData;
}

namespace velmoraui {

class ImportedColumnsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit ImportedColumnsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  /// Shows the importer's columns (copied); an importer without data clears the grid.
  void Show(const bku::CImportColumnData& importer);
  void Clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<std::string> names_;
  std::vector<std::vector<double>> columns_;
  int rows_ = 0;
};

}  // namespace velmoraui
