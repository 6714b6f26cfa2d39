/*
 * Turns a message box request into a modal QMessageBox and maps the button pressed back to an ID
 * answer code. Window handles are plain QWidget pointers, cast in both directions. The function
 * registers itself as the message box handler when this library's statics are initialized. Where
 * no QApplication exists, the request gets the default answer its flags name and no window opens.
 */
#include "guimessagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

// The handle is taken to be a QWidget pointer, as HandleFromWidget made it; a null handle gives a
// null widget.
QWidget* WidgetFromHandle(WindowHandle handle)
{
    return static_cast<QWidget*>(handle);
}

WindowHandle HandleFromWidget(QWidget* widget)
{
    return widget;
}

namespace {

// Used only to mark the default button; an answer not listed gives NoButton.
QMessageBox::StandardButton QtButton(int answer)
{
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

}  // namespace

int ShowQtMessageBox(const MessageBoxRequest& request)
{
    // A plain QCoreApplication, or no application at all, cannot show widgets, so callers still
    // get an answer without a window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DefaultAnswer(request.flags);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only the icon bits are compared; an icon value not listed shows no icon.
    switch (request.flags & MB_ICONMASK) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons;
    // Any type not listed, MB_OK among them, shows a single OK button.
    switch (request.flags & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_ABORTRETRYIGNORE: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MB_RETRYCANCEL: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
    default: buttons = QMessageBox::Ok; break;
    }
    QWidget* owner = WidgetFromHandle(request.owner);
    // With no owner the box is parented to the active window, or to none when no window is active.
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(icon, DecodeText(request.caption), DecodeText(request.text), buttons, owner);
    // Only flags that name a default button set one; otherwise Qt keeps its own choice.
    if (request.flags & MB_DEFMASK)
        box.setDefaultButton(QtButton(DefaultAnswer(request.flags)));
    // The text can be selected and copied (a file's path, say), as from a Windows box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;  // closed with Escape or the window's close button
    }
}

namespace {
// The comma expression runs the registration once during static initialization and yields true, so
// the call can sit in a constant's initializer.
const bool g_handlerInstalled = (SetMessageBoxHandler(&ShowQtMessageBox), true);
}

}  // namespace platform
