/*
 * Lets the user build an ordered list of filters from the available filter types, edit each one,
 * and load or save the list as a .fdf file. Edit copies the caller's list into the dialog's
 * m_list, runs the dialog modally, and copies m_list back only on OK. The left list holds one row
 * per factory, and the right list is rebuilt from m_list after each change. Exactly one of
 * m_pData16 and m_pData32 is set, and it chooses which filter editor runs. Space and Delete on the
 * lists reach OnVKeyToItem through an event filter.
 */
#include "filtermanagerdlg.h"

#include "filterfactory.h"
#include "platform/core/filetext.h"
#include "platform/core/messagebox.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/guimessagebox.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Description and pattern separated by '|', as the platform file dialogs take them.
constexpr char kFilterFiles[] = "GPR filter files (*.fdf)|*.fdf";
constexpr char kFilterExtension[] = "fdf";

QListWidget* MakeList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// Wide enough for every filter name without cutting it, with room for a scroll bar.
void FitToNames(QListWidget* list, const QStringList& names)
{
    // For example, a widest name of 150 pixels, a 17-pixel scroll bar and a 1-pixel frame give 150
    // + 17 + 2 + 16 = 185.
    int widest = 0;
    for (const QString& name : names)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(name));
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(widest + scrollBar + 2 * list->frameWidth() + 16);
}

}  // namespace

// The lists use single selection, so only the first selected item counts; -1 means nothing is
// selected.
int SelectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

// The 32-bit constructor; m_pData16 stays null, so OnEdit uses EditFilter32.
CFilterManagerDialog::CFilterManagerDialog(QWidget* parent, int* data, const MeasureInfo* info)
    : platform::DataDialog(parent), m_pData32(data), m_pData16(nullptr), m_pInfo(info)
{
    BuildControls();
}

// The 16-bit constructor; m_pData32 stays null, so OnEdit uses EditFilter.
CFilterManagerDialog::CFilterManagerDialog(QWidget* parent, short* data, const MeasureInfo* info)
    : platform::DataDialog(parent), m_pData32(nullptr), m_pData16(data), m_pInfo(info)
{
    BuildControls();
}

// Works on a copy: if the first Assign fails or the dialog is cancelled, the caller's list is left
// as it was.
bool CFilterManagerDialog::Edit(CFilterManager& list, platform::WindowHandle parent, void* data, bool data32,
                                const MeasureInfo* info)
{
    // A program without a GUI cannot show the dialog: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QWidget* owner = platform::WidgetFromHandle(parent);
    std::unique_ptr<CFilterManagerDialog> dialog =
        data32 ? std::make_unique<CFilterManagerDialog>(owner, static_cast<int*>(data), info)
               : std::make_unique<CFilterManagerDialog>(owner, static_cast<short*>(data), info);
    if (!dialog->m_list.Assign(list))
        return false;
    if (dialog->DoModal() != platform::IDOK)
        return false;
    // The result is that of copying the edited list back to the caller.
    return list.Assign(dialog->m_list);
}

CFilterManagerDialog::~CFilterManagerDialog()
{
    // The lists outlive this part of the dialog; their last signals must not reach it.
    m_availableList->disconnect(this);
    m_appliedList->disconnect(this);
    m_availableList->removeEventFilter(this);
    m_appliedList->removeEventFilter(this);
}

// Only builds the widgets and their connections; the lists are filled later in OnInitDialog.
void CFilterManagerDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("Filter Manager"));

    auto* availableGroup = new QGroupBox(QStringLiteral("Filters available"), this);
    m_availableList = MakeList(availableGroup);
    auto* availableLayout = new QVBoxLayout(availableGroup);
    availableLayout->addWidget(m_availableList);

    m_addButton = new QPushButton(QStringLiteral("&Add >>"), this);
    m_editButton = new QPushButton(QStringLiteral("&Edit"), this);
    m_removeButton = new QPushButton(QStringLiteral("&Remove"), this);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(m_addButton);
    middle->addWidget(m_editButton);
    middle->addWidget(m_removeButton);
    middle->addStretch(1);

    auto* appliedGroup = new QGroupBox(QStringLiteral("Filters applied"), this);
    m_appliedList = MakeList(appliedGroup);
    auto* appliedLayout = new QVBoxLayout(appliedGroup);
    appliedLayout->addWidget(m_appliedList);

    auto* lists = new QHBoxLayout;
    lists->addWidget(availableGroup, 1);
    lists->addLayout(middle);
    lists->addWidget(appliedGroup, 1);

    m_loadButton = new QPushButton(QStringLiteral("&Load list"), this);
    m_saveButton = new QPushButton(QStringLiteral("&Save list"), this);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_loadButton);
    buttons->addWidget(m_saveButton);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* top = new QVBoxLayout(this);
    top->addLayout(lists, 1);
    top->addLayout(buttons);

    // Add, Edit and Remove start disabled; the selection handlers enable them once a row is
    // selected.
    m_addButton->setEnabled(false);
    m_editButton->setEnabled(false);
    m_removeButton->setEnabled(false);
    // The dialog's size in its original units: 236 x 154 at 1.5 and 1.625 pixels each.
    resize(354, 250);

    // Tab order as the controls read: lists and their buttons, then the file and end buttons.
    setTabOrder(m_availableList, m_addButton);
    setTabOrder(m_addButton, m_editButton);
    setTabOrder(m_editButton, m_removeButton);
    setTabOrder(m_removeButton, m_appliedList);
    setTabOrder(m_appliedList, m_loadButton);
    setTabOrder(m_loadButton, m_saveButton);
    setTabOrder(m_saveButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    connect(m_availableList, &QListWidget::itemSelectionChanged, this, &CFilterManagerDialog::OnSelChangeAvailable);
    connect(m_appliedList, &QListWidget::itemSelectionChanged, this, &CFilterManagerDialog::OnSelChangeApplied);
    // A double click on a factory adds that filter, and a double click on an applied filter edits
    // it.
    connect(m_availableList, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(m_appliedList, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    connect(m_addButton, &QPushButton::clicked, this, &CFilterManagerDialog::OnAdd);
    connect(m_editButton, &QPushButton::clicked, this, &CFilterManagerDialog::OnEdit);
    connect(m_removeButton, &QPushButton::clicked, this, &CFilterManagerDialog::OnRemove);
    connect(m_loadButton, &QPushButton::clicked, this, &CFilterManagerDialog::OnLoadList);
    connect(m_saveButton, &QPushButton::clicked, this, &CFilterManagerDialog::OnSaveList);
    connect(m_okButton, &QPushButton::clicked, this, &CFilterManagerDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CFilterManagerDialog::reject);
    // Key presses on both lists pass through eventFilter first.
    m_availableList->installEventFilter(this);
    m_appliedList->installEventFilter(this);
}

// Fills the available list from the factories and the applied list from m_list, then sets the
// buttons to match.
bool CFilterManagerDialog::OnInitDialog()
{
    platform::DataDialog::OnInitDialog();
    m_availableList->clear();
    const std::vector<CFilterFactory*>& factories = FilterFactories();
    for (std::size_t i = 0; i < factories.size(); ++i) {
        auto* item = new QListWidgetItem(platform::DecodeText(factories[i]->GetDisplayName()));
        // Each row keeps its factory index, and OnAdd reads the index back to find the factory.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(i)));
        m_availableList->addItem(item);
    }
    QStringList names;
    for (int i = 0; i < m_availableList->count(); ++i)
        names << m_availableList->item(i)->text();
    FitToNames(m_availableList, names);
    // Both lists get the width of the longest factory name.
    FitToNames(m_appliedList, names);
    RefreshApplied();
    // Nothing is selected yet, so this disables Add.
    OnSelChangeAvailable();
    return true;
}

// Rebuilds the applied names from m_list in its order, so a row number is also the filter's index
// in m_list.
void CFilterManagerDialog::RefreshApplied()
{
    const int selected = SelectedRow(m_appliedList);
    {
        // Signals are blocked while the list is cleared and refilled, so the selection handler
        // runs only once, after the rebuild.
        const QSignalBlocker block(m_appliedList);
        m_appliedList->clear();
        for (int i = 0; i < m_list.GetSize(); ++i)
            m_appliedList->addItem(platform::DecodeText(m_list.GetAt(i)->GetName()));
        // The old row is clamped to the new last row. If 3 filters remain and row 3 was selected,
        // row 2 is selected; with no row selected before, none is selected after.
        if (selected >= 0) {
            const int last = m_appliedList->count() - 1;
            if (last >= 0)
                m_appliedList->setCurrentRow(selected >= last ? last : selected);
        }
    }
    OnSelChangeApplied();
}

void CFilterManagerDialog::OnSelChangeAvailable()
{
    m_addButton->setEnabled(SelectedRow(m_availableList) >= 0);
}

void CFilterManagerDialog::OnSelChangeApplied()
{
    const bool selected = SelectedRow(m_appliedList) >= 0;
    m_editButton->setEnabled(selected);
    m_removeButton->setEnabled(selected);
}

// Appends a new filter of the selected type, selects it and opens its editor at once.
void CFilterManagerDialog::OnAdd()
{
    const int row = SelectedRow(m_availableList);
    if (row < 0)
        return;
    const std::size_t index = static_cast<std::size_t>(m_availableList->item(row)->data(Qt::UserRole).toULongLong());
    const std::vector<CFilterFactory*>& factories = FilterFactories();
    // A stale index or a factory that creates nothing adds no filter.
    if (index >= factories.size())
        return;
    CFilter* filter = factories[index]->Create();
    if (!filter)
        return;
    m_list.Add(filter);
    RefreshApplied();
    // RefreshApplied keeps the old row, so the new filter at the end is selected here.
    m_appliedList->setCurrentRow(m_appliedList->count() - 1);
    OnSelChangeApplied();
    OnEdit();
}

// The row selected in the applied list is the filter's index in m_list.
void CFilterManagerDialog::OnEdit()
{
    const int row = SelectedRow(m_appliedList);
    if (row < 0)
        return;
    // The result does not matter here: the names in the list cannot change.
    if (m_pData32)
        m_list.EditFilter32(row, GetSafeHwnd(), m_pData32, m_pInfo);
    else
        m_list.EditFilter(row, GetSafeHwnd(), m_pData16, m_pInfo);
}

// After a removal the same row is selected again, clamped. Removing row 2 of 3 selects the new row
// 1, and removing the only filter leaves nothing selected, so Edit and Remove are disabled.
void CFilterManagerDialog::OnRemove()
{
    const int row = SelectedRow(m_appliedList);
    if (row < 0)
        return;
    m_list.RemoveAt(row);
    RefreshApplied();
}

// A failed load leaves the applied list as it is shown. The message adds the list's error text
// when there is any.
void CFilterManagerDialog::OnLoadList()
{
    std::string path;
    if (!platform::OpenFileDialog(kFilterExtension, m_list.GetFileName(), kFilterFiles,
                                  platform::OFN_HIDEREADONLY | platform::OFN_FILEMUSTEXIST, GetSafeHwnd(), path))
        return;
    if (m_list.Load(path.c_str()))
        RefreshApplied();
    else
        platform::MessageBox(m_list.GetError().IsEmpty()
                                 ? std::string("Unable to load filter definitions from file.")
                                 : "Unable to load filter definitions from file.\n" + m_list.GetError().message,
                             "File load error", platform::MB_OK | platform::MB_ICONWARNING, GetSafeHwnd());
}

// The path is asked with an overwrite prompt; only a failed save is reported.
void CFilterManagerDialog::OnSaveList()
{
    std::string path;
    if (!platform::SaveFileDialog(kFilterExtension, m_list.GetFileName(), kFilterFiles,
                                  platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT |
                                      platform::OFN_PATHMUSTEXIST,
                                  GetSafeHwnd(), path))
        return;
    if (!m_list.Save(path.c_str()))
        platform::MessageBox("Unable to save filter definitions to file.", "File save error",
                             platform::MB_OK | platform::MB_ICONWARNING, GetSafeHwnd());
}

// Returns -2 when the key did something and -1 otherwise. Space adds the selected factory or edits
// the selected filter, and Delete removes the selected filter. The caret argument is not used.
int CFilterManagerDialog::OnVKeyToItem(unsigned nKey, QListWidget* pListBox, unsigned)
{
    if (pListBox == m_availableList && nKey == VK_SPACE) {
        OnAdd();
        return -2;
    }
    if (pListBox == m_appliedList && nKey == VK_SPACE) {
        OnEdit();
        return -2;
    }
    if (pListBox == m_appliedList && nKey == VK_DELETE) {
        OnRemove();
        return -2;
    }
    return -1;
}

bool CFilterManagerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_availableList || watched == m_appliedList)) {
        auto* list = static_cast<QListWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Space and Delete are mapped; other keys become 0 and fall through to the base
        // class.
        const unsigned vkey = key == Qt::Key_Space ? VK_SPACE : key == Qt::Key_Delete ? VK_DELETE : 0;
        // A list with no current row passes the caret as 0.
        const int caret = list->currentRow();
        // A handled key is consumed, so the list does not also act on it.
        if (vkey != 0 && OnVKeyToItem(vkey, list, caret < 0 ? 0u : static_cast<unsigned>(caret)) == -2)
            return true;
    }
    return platform::DataDialog::eventFilter(watched, event);
}
