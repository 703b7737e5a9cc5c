// The recent-files items of a QMenu: the list's items 0 to maximum + 1 as actions appended in index order,
// each raising `Chosen` with its tag (the entry's index) when picked.
#pragma once

#include <QObject>

#include <map>

#include "shell/CMRUFileList.h"

class QAction;
class QMenu;

namespace velmoraui {

class QtMruMenu : public QObject, public MruMenu {
  Q_OBJECT

public:
  /// Over `menu`; item 1 is made here, hidden, like the other file items.
  explicit QtMruMenu(QMenu& menu, QObject* parent = nullptr);

  void CreateItem(int32_t index, bool separator) override;
  void ShowItem(int32_t index, const std::string& caption, const std::string& tag) override;

  /// The action of item `index`, none when it was not made.
  QAction* Item(int32_t index) const;

signals:
  /// A file item was picked: its index in the list.
  void Chosen(int index);

private:
  QMenu& menu_;
  std::map<int32_t, QAction*> items_;
};

}  // namespace velmoraui
