/*
 * Gets a colour either from an installed responder or from a modal QColorDialog, and reports a
 * choice only when a valid one came back. When a responder is set it replaces the dialog entirely
 * and never sees the owner.
 */
#include "colordlg.h"

#include "guimessagebox.h"

#include <QApplication>
#include <QColorDialog>

#include <utility>

namespace platform {
namespace {

ColorDialogHandler& Responder()
{
    static ColorDialogHandler responder;
    return responder;
}

std::optional<QColor> ShowQtColorDialog(const QColor& initial, WindowHandle owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QColorDialog dialog(initial, WidgetFromHandle(owner));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

}  // namespace

bool RunColorDialog(const QColor& initial, WindowHandle owner, QColor& chosen)
{
    const std::optional<QColor> answer = Responder() ? Responder()(initial) : ShowQtColorDialog(initial, owner);
    // Cancel and an invalid colour both return false and leave `chosen` untouched.
    if (!answer || !answer->isValid())
        return false;
    chosen = *answer;
    return true;
}

void SetColorDialogResponder(ColorDialogHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform
