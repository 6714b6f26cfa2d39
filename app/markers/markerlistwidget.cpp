/*
 * Shows every marker of the document's project in a read-only table, one row per marker, with its
 * profile name, type, trace, sample and comment. UM_FILL_MARKER_LIST messages reach OnFillList
 * through OnMessage. A wParam of 0 rebuilds the table, and n > 0 refreshes row n-1. Each row index
 * is used directly as the document's marker index through GetMarkerAt, both for colouring and for
 * selection. Selecting rows sets the document's current marker, and the context menu and
 * double-click forward to document commands. m_bFilling keeps selection changes made during a fill
 * from reaching the document.
 */
#include "app/markers/markerlistwidget.h"

#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/marker.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/filetext.h"
#include "platform/core/textnumbers.h"
#include "views/radargramrenderer.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

struct Column {
    const char* title;
    int width;
};

// Each entry gives a header title and an initial width in pixels; the enum below indexes this
// array, so both must keep the same order.
const Column kColumns[] = {{"Profile", 100}, {"Type", 60}, {"Trace", 60}, {"Sample", 60}, {"Comment", 150}};

enum { kProfile, kType, kTrace, kSample, kComment };

QColor FromColorRef(std::uint32_t c)
{
    // Unpacks a packed colour whose low byte is red, the next byte green and the third byte blue,
    // so 0x0000FF gives pure red.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Colours the rows by marker type at paint time, so hiding markers shows without a refill.
class MarkerRowDelegate : public QStyledItemDelegate {
public:
    explicit MarkerRowDelegate(CMarkerList& list) : QStyledItemDelegate(&list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Without a document, rows keep the default style.
        if (!m_list.GetDocument())
            return;
        // Selected rows take the list's own highlight colours for both the active and inactive
        // groups, so the selection looks the same when the list loses focus.
        if (option->state & QStyle::State_Selected) {
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                option->palette.setColor(group, QPalette::Highlight, CMarkerList::SelectedBackground());
                option->palette.setColor(group, QPalette::HighlightedText, CMarkerList::SelectedText());
            }
            return;
        }
        const QColor colour = m_list.RowTextColour(index.row());
        // An invalid colour, returned when no marker exists for the row, leaves the default text
        // colour.
        if (colour.isValid())
            option->palette.setColor(QPalette::Text, colour);
    }

private:
    CMarkerList& m_list;
};

}  // namespace

CMarkerList::CMarkerList(QWidget* parent) : QTableWidget(0, static_cast<int>(std::size(kColumns)), parent)
{
    setObjectName(QStringLiteral("markerList"));
    QStringList titles;
    for (const Column& c : kColumns)
        titles << QString::fromLatin1(c.title);
    setHorizontalHeaderLabels(titles);
    for (int i = 0; i < columnCount(); ++i) {
        horizontalHeaderItem(i)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setColumnWidth(i, kColumns[i].width);
    }
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(true);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new MarkerRowDelegate(*this));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CMarkerList::OnSelectionChanged);
}

CMarkerList::~CMarkerList() = default;

platform::LRESULT CMarkerList::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (msg == UM_FILL_MARKER_LIST) {
        // lParam carries the document pointer.
        auto* doc = reinterpret_cast<CQuarvisDoc*>(lParam);
        // A row refresh may come without the document: the list keeps the one it shows.
        if (wParam > 0 && !doc)
            doc = m_pDoc;
        // wParam is unsigned and is capped at rowCount()+1. With 3 rows and a wParam of 10, n
        // becomes 4, which asks for row index 3, one past the last row.
        const int n = wParam > static_cast<platform::WPARAM>(rowCount()) + 1 ? rowCount() + 1 : static_cast<int>(wParam);
        OnFillList(n, doc);
    }
    return 0;
}

std::string CMarkerList::ProfileText(const std::string& dataPath)
{
    std::string name = dataPath;
    // Strips the directory and the extension, so "dir/line07.dat" becomes " line07". The leading
    // space matches the other cells.
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return " " + name;
}

std::string CMarkerList::TypeText(std::int16_t type, const CQuarvisDoc& doc)
{
    const auto& names = doc.GetSettings().m_strMarkerTypes;
    // Types outside 0 to 13 are looked up as index 0, and a number is shown when the name at that
    // index is missing or empty.
    const std::size_t index = type >= 0 && type <= 13 ? static_cast<std::size_t>(type) : 0;
    if (index >= names.size() || names[index].empty())
        return platform::Format(" %d", static_cast<int>(type));
    return " " + names[index];
}

void CMarkerList::SetCell(int row, int column, const std::string& text)
{
    // Reuses an existing item; a new one is selectable and enabled but not editable.
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, column, cell);
    }
    cell->setText(platform::DecodeText(text));
}

void CMarkerList::SetRow(int row, const KMarker& marker, const std::string& profile)
{
    SetCell(row, kProfile, profile);
    SetMarkerCells(row, marker);
}

void CMarkerList::SetMarkerCells(int row, const KMarker& marker)
{
    // Dereferences m_pDoc, so the document must already be set.
    SetCell(row, kType, TypeText(marker.m_nType, *m_pDoc));
    SetCell(row, kTrace, platform::Format(" %d", marker.m_nTrace));
    SetCell(row, kSample, platform::Format(" %d", marker.m_nSample));
    SetCell(row, kComment, " " + marker.m_strComment);
}

void CMarkerList::OnFillList(int n, CQuarvisDoc* doc)
{
    // Set before clearSelection and setRowCount so that OnSelectionChanged ignores the selection
    // changes they cause.
    m_bFilling = true;
    if (n == 0) {
        clearSelection();
        setRowCount(0);
    }
    m_pDoc = doc;
    if (!m_pDoc) {
        m_bFilling = false;
        return;
    }
    // A refresh rewrites the row from its own marker: an edit may have changed any of
    // its cells, and several rows may be refreshed one after the other.
    const KMarker* marker = n > 0 && m_pDoc->m_pProject ? m_pDoc->GetMarkerAt(n - 1) : nullptr;
    // A refresh leaves the profile cell alone and skips rows past the end. When no marker exists
    // at n-1 but the document has a current marker, nothing changes.
    if (n > 0 && (marker || m_pDoc->m_pCurMarker)) {
        if (marker && n - 1 < rowCount())
            SetMarkerCells(n - 1, *marker);
        m_bFilling = false;
        return;
    }
    // A refresh without a current marker rebuilds the rows as a refill would.
    clearSelection();
    setRowCount(0);
    // Repainting is paused while rows are inserted one by one.
    setUpdatesEnabled(false);
    if (m_pDoc->m_pProject) {
        for (const auto& set : m_pDoc->m_pProject->m_sets) {
            // Sets without channels add no rows, and null profiles are skipped.
            const int count = set->m_matrix.GetChannelCount() > 0 ? set->m_matrix.GetCount() : 0;
            for (int column = 0; column < count; ++column) {
                const KRadarProfile* profile = set->m_matrix.GetProfile(column);
                if (!profile)
                    continue;
                const std::string name = ProfileText(profile->GetDataPath());
                for (const KMarker& marker : profile->m_markerList.m_markers) {
                    const int row = rowCount();
                    insertRow(row);
                    SetRow(row, marker, name);
                }
            }
        }
    }
    setUpdatesEnabled(true);
    m_bFilling = false;
}

QColor CMarkerList::RowTextColour(int row) const
{
    if (!m_pDoc)
        return {};
    const KMarker* marker = m_pDoc->GetMarkerAt(row);
    if (!marker)
        return {};
    if (!marker->m_bVisible)
        return FromColorRef(0xD0D0D0);
    // Only the low byte of the type indexes MarkerTypeColors, so a type of -1 becomes 255. Indexes
    // beyond the table give black.
    const auto type = static_cast<std::uint8_t>(static_cast<std::uint16_t>(marker->m_nType) & 0xFF);
    return FromColorRef(type < MarkerTypeColors.size() ? MarkerTypeColors[type] : 0x000000);
}

bool CMarkerList::IsRowSelected(int row) const
{
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

// Returns the row count on every path. A row of -1 clears the selection, and other out-of-range
// rows change nothing. The Select flag adds the row to the current selection instead of replacing
// it.
int CMarkerList::SelectRow(int row, bool scroll)
{
    if (row == -1) {
        clearSelection();
        return rowCount();
    }
    if (row < 0 || row >= rowCount())
        return rowCount();
    selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (scroll) {
        const QRect rect = visualRect(model()->index(row, 0));
        // Coordinates are relative to the viewport, and the scroll mode is per pixel, so adding
        // rect.top() scrolls an off-screen row to the top.
        if (rect.top() < 0 || rect.bottom() > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top());
    }
    return rowCount();
}

void CMarkerList::Redraw()
{
    // repaint() runs at once, so the delegate recolours rows after visibility changes without a
    // refill.
    viewport()->repaint();
}

void CMarkerList::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_bFilling || !m_pDoc)
        return;
    // Rows losing their selection go first: the row selected last is the current marker.
    int newRow = -1;
    // newRow is the highest row among the newly selected indexes, so a Shift-click range makes its
    // last row current.
    for (const QModelIndex& index : selected.indexes())
        newRow = std::max(newRow, index.row());
    if (!deselected.isEmpty()) {
        m_pDoc->m_nCurMarker = -1;
        m_pDoc->m_pCurMarker = nullptr;
        // Views are updated here only when nothing new was selected; otherwise the update below
        // covers both cases.
        if (newRow < 0)
            m_pDoc->UpdateAllViews();
    }
    if (newRow >= 0) {
        m_pDoc->m_nCurMarker = newRow;
        m_pDoc->m_pCurMarker = m_pDoc->GetMarkerAt(newRow);
        m_pDoc->UpdateAllViews();
    }
    Redraw();
}

bool CMarkerList::HasContextMenu() const
{
    return m_pDoc && m_pDoc->m_nCurMarker >= 0;
}

void CMarkerList::OnContextCommand(int id)
{
    if (!m_pDoc)
        return;
    switch (id) {
    case ID_MARKER_EDIT: m_pDoc->EditMarker(); break;
    case ID_MARKER_DELETE: m_pDoc->DeleteMarkers(); break;
    // The first argument picks this marker, markers of its type, or all markers, and the second
    // picks hide (0) or show (1).
    case ID_MARKER_HIDE: m_pDoc->ShowMarkers(0, 0); break;
    case ID_MARKER_HIDE_BY_TYPE: m_pDoc->ShowMarkers(1, 0); break;
    case ID_MARKER_HIDE_ALL: m_pDoc->ShowMarkers(2, 0); break;
    case ID_MARKER_SHOW: m_pDoc->ShowMarkers(0, 1); break;
    case ID_MARKER_SHOW_BY_TYPE: m_pDoc->ShowMarkers(1, 1); break;
    case ID_MARKER_SHOW_ALL: m_pDoc->ShowMarkers(2, 1); break;
    // 0 selects the markers of the current type and 1 selects all markers.
    case ID_MARKER_SELECT_BY_TYPE: m_pDoc->SelectMarkersByType(0); break;
    case ID_MARKER_SELECT_ALL: m_pDoc->SelectMarkersByType(1); break;
    default: break;
    }
}

void CMarkerList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && HasContextMenu()) {
        // The pointer is re-read from m_nCurMarker, so the commands act on the marker at the
        // current index.
        m_pDoc->m_pCurMarker = m_pDoc->GetMarkerAt(m_pDoc->m_nCurMarker);
        struct Entry {
            int id;
            const char* text;
        };
        // Entries with id 0 become separators; every other entry stores its command id in the
        // action's data.
        static const Entry entries[] = {
            {ID_MARKER_EDIT, "Edit marker"},
            {ID_MARKER_DELETE, "Delete marker"},
            {0, nullptr},
            {ID_MARKER_HIDE, "Hide marker"},
            {ID_MARKER_HIDE_BY_TYPE, "Hide marker by type"},
            {ID_MARKER_HIDE_ALL, "Hide all markers"},
            {0, nullptr},
            {ID_MARKER_SHOW, "Show marker"},
            {ID_MARKER_SHOW_BY_TYPE, "Show marker by type"},
            {ID_MARKER_SHOW_ALL, "Show all markers"},
            {0, nullptr},
            {ID_MARKER_SELECT_BY_TYPE, "Select marker by type"},
            {ID_MARKER_SELECT_ALL, "Select all markers"},
        };
        QMenu menu(this);
        for (const Entry& e : entries) {
            if (e.id == 0)
                menu.addSeparator();
            else
                menu.addAction(QString::fromLatin1(e.text))->setData(e.id);
        }
        // exec returns null when the menu is dismissed, and then no command runs.
        if (const QAction* chosen = menu.exec(event->globalPosition().toPoint())) {
            OnContextCommand(chosen->data().toInt());
            // Hiding and showing redraw nothing by themselves.
            if (m_pDoc)
                m_pDoc->UpdateAllViews();
            Redraw();
        }
    }
    // The base handler runs for every press, including right-clicks that opened the menu, so the
    // usual selection handling still applies.
    QTableWidget::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags CMarkerList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Dragging with the mouse does not extend the selection; only presses and keys change it.
    if (event && event->type() == QEvent::MouseMove)
        return QItemSelectionModel::NoUpdate;
    return QTableWidget::selectionCommand(index, event);
}

// rowAt gives -1 below the last row, which is ignored. EditMarker acts on the document's current
// marker, not on the row argument.
void CMarkerList::OnDblClk(int row)
{
    if (!m_pDoc || row < 0 || row >= rowCount())
        return;
    m_pDoc->EditMarker();
    Redraw();
    if (m_pDoc)
        m_pDoc->UpdateAllViews();
}

void CMarkerList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first, so the normal double-click processing happens before the edit.
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        OnDblClk(rowAt(event->position().toPoint().y()));
}
