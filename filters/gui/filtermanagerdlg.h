#pragma once

#include "filtermanager.h"
#include "platform/gui/datadlg.h"
#include "tracefx.h"

class QGroupBox;
class QListWidget;
class QPushButton;

// Virtual keys the two lists handle themselves.
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_DELETE = 0x2E;

// The Filter Manager: the available filter types beside the applied chain. Works on
// m_list, a copy of the edited list that the caller takes back only after OK.
class CFilterManagerDialog : public platform::DataDialog {
    Q_OBJECT

public:
    // The data under edit, 32-bit or 16-bit, is passed on to each filter's settings.
    CFilterManagerDialog(QWidget* parent, int* data, const MeasureInfo* info);
    CFilterManagerDialog(QWidget* parent, short* data, const MeasureInfo* info);
    ~CFilterManagerDialog() override;

    // The editor of the filter library's table: the dialog over a copy of `list`, which
    // takes the result after OK. False for Cancel, and without a GUI to show it in.
    static bool Edit(CFilterManager& list, platform::WindowHandle parent, void* data, bool data32,
                     const MeasureInfo* info);

    void OnSelChangeAvailable();
    void OnSelChangeApplied();
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnLoadList();
    void OnSaveList();
    // Space and Delete in the lists; -2 when the key was handled, -1 for the default.
    int OnVKeyToItem(unsigned nKey, QListWidget* pListBox, unsigned nIndex);
    void RefreshApplied();

    CFilterManager m_list;
    QListWidget* m_availableList = nullptr;
    QListWidget* m_appliedList = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    int* m_pData32 = nullptr;
    short* m_pData16 = nullptr;
    const MeasureInfo* m_pInfo = nullptr;

    QPushButton* m_loadButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
};

// The selected row of a list, -1 for none.
int SelectedRow(const QListWidget* list);
