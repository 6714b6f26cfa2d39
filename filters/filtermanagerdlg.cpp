/*
 * Shows the Filter Manager dialog over its own deep copy of the working list and copies the result
 * back only after OK, so Cancel or a failed copy leaves `working` as it was.
 */
#include "filtermanagerdlg.h"

#include "filtermanagerdialog.h"
#include "platform/gui/guimessagebox.h"

#include <QApplication>

#include <memory>

bool RunFilterManagerDialog(platform::WindowHandle parent, CFilterManager& working, void* data, bool data32,
                            const MeasureInfo* info)
{
    // A program without a GUI cannot show the dialog: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QWidget* owner = platform::WidgetFromHandle(parent);
    std::unique_ptr<CFilterManagerDialog> dialog =
        data32 ? std::make_unique<CFilterManagerDialog>(owner, static_cast<int*>(data), info)
               : std::make_unique<CFilterManagerDialog>(owner, static_cast<short*>(data), info);
    if (!dialog->m_list.Assign(working))
        return false;
    if (dialog->DoModal() != platform::IDOK)
        return false;
    // Assign leaves `working` unchanged if this copy fails.
    return working.Assign(dialog->m_list);
}
