#pragma once

#include <QList>
#include <QListWidget>
#include <QSignalBlocker>

// The Project Manager's lists of baselines and profiles, read and changed as the dialog's
// own code does: selecting or clearing sends none of the notifications a user's click gives.
namespace projectlists {

inline int SelectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.front());
}

// A row outside the list selects nothing.
inline void SelectRow(QListWidget* list, int row)
{
    const QSignalBlocker blocker(list);
    if (row < 0 || row >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(row);
}

inline void ClearList(QListWidget* list)
{
    const QSignalBlocker blocker(list);
    list->clear();
}

}  // namespace projectlists
