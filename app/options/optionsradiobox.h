#pragma once

#include <initializer_list>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace platform {
class DataExchange;
}

// Helpers of the pages: a titled box of radio buttons numbered 0, 1, ... in `group`,
// and the exchange of such a group with the number of the checked button (-1 none).
QGroupBox* OptionsRadioBox(const char* title, std::initializer_list<const char*> texts, QButtonGroup* group,
                           QWidget* parent);
void OptionsRadioExchange(platform::DataExchange& dx, QButtonGroup* group, int& value);
