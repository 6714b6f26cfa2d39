/*
 * Helpers for radio choices on the option pages. OptionsRadioBox builds a titled group box whose
 * buttons get the ids 0, 1, ... in the order of the texts. OptionsRadioExchange maps the checked
 * id to an int and back.
 */
#include "app/options/optionsradiobox.h"

#include "platform/gui/dataexchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

QGroupBox* OptionsRadioBox(const char* title, std::initializer_list<const char*> texts, QButtonGroup* group,
                           QWidget* parent)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* text : texts) {
        auto* button = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    return box;
}

void OptionsRadioExchange(platform::DataExchange& dx, QButtonGroup* group, int& value)
{
    if (dx.IsSaving()) {
        // checkedId gives -1 when no button is checked.
        value = group->checkedId();
        return;
    }
    if (QAbstractButton* button = group->button(value)) {
        button->setChecked(true);
        return;
    }
    // No valid choice: no button checked, as the value says.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}
