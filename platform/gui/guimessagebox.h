#pragma once

#include "platform/core/messagebox.h"

class QString;
class QWidget;

namespace platform {

PLATFORM_API QWidget* WidgetFromHandle(WindowHandle handle);
PLATFORM_API WindowHandle HandleFromWidget(QWidget* widget);

// Decodes bytes the program holds (UTF-8 when valid, else Windows-1252) for display.
PLATFORM_API QString DecodeText(const std::string& bytes);

// Shows `request` as a QMessageBox; installed as the message box handler when this
// library loads.
PLATFORM_API int ShowQtMessageBox(const MessageBoxRequest& request);

}  // namespace platform
