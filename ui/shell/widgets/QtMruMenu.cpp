// The recent-files items of a menu.
#include "shell/widgets/QtMruMenu.h"

#include <QAction>
#include <QMenu>

namespace velmoraui {

QtMruMenu::QtMruMenu(QMenu& menu, QObject* parent) : QObject(parent), menu_(menu) { CreateItem(1, false); }

void QtMruMenu::CreateItem(int32_t index, bool separator) {
  if (items_.count(index) != 0) return;
  auto* action = new QAction(&menu_);
  action->setSeparator(separator);
  action->setVisible(separator);
  // Kept in index order whatever the order of making: before the first item of a higher index.
  QAction* before = nullptr;
  if (const auto next = items_.upper_bound(index); next != items_.end()) {
    before = next->second;
  } else if (!items_.empty()) {
    // After the item of the highest index so far, ahead of whatever the window has after the list.
    const QList<QAction*> actions = menu_.actions();
    const qsizetype at = actions.indexOf(items_.rbegin()->second);
    if (at >= 0 && at + 1 < actions.size()) before = actions[at + 1];
  }
  menu_.insertAction(before, action);
  items_[index] = action;
  if (!separator)
    connect(action, &QAction::triggered, this, [this, action] { emit Chosen(action->data().toInt()); });
}

void QtMruMenu::ShowItem(int32_t index, const std::string& caption, const std::string& tag) {
  QAction* action = Item(index);
  if (action == nullptr) return;
  action->setText(QString::fromStdString(caption));
  action->setData(QString::fromStdString(tag).toInt());
  action->setVisible(true);
  action->setEnabled(true);
}

QAction* QtMruMenu::Item(int32_t index) const {
  const auto it = items_.find(index);
  return it == items_.end() ? nullptr : it->second;
}

}  // namespace velmoraui
