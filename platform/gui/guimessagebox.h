#pragma once

#include "platform/core/filetext.h"
#include "platform/core/messagebox.h"

class QString;
class QWidget;

namespace platform {

PLATFORM_API QWidget* WidgetFromHandle(WindowHandle handle);
PLATFORM_API WindowHandle HandleFromWidget(QWidget* widget);

// Shows `request` as a QMessageBox; installed as the message box handler when this
// library loads.
PLATFORM_API int ShowQtMessageBox(const MessageBoxRequest& request);

}  // namespace platform
