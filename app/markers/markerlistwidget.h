#pragma once

#include "platform/core/messagetarget.h"

#include <QColor>
#include <QTableWidget>

#include <cstdint>
#include <string>

class CQuarvisDoc;
class KMarker;

// Context menu commands of the marker list.
enum MarkerListCommand : int {
    ID_MARKER_EDIT = 1,
    ID_MARKER_DELETE = 2,
    ID_MARKER_HIDE = 3,
    ID_MARKER_HIDE_BY_TYPE = 4,
    ID_MARKER_HIDE_ALL = 5,
    ID_MARKER_SHOW = 6,
    ID_MARKER_SHOW_BY_TYPE = 7,
    ID_MARKER_SHOW_ALL = 8,
    ID_MARKER_SELECT_BY_TYPE = 9,
    ID_MARKER_SELECT_ALL = 10,
};

// Every marker of the project, one row each; row r is the marker with global index r.
// Selecting a row makes its marker the document's current one.
class CMarkerList : public QTableWidget, public platform::MessageTarget {
    Q_OBJECT
public:
    explicit CMarkerList(QWidget* parent = nullptr);
    ~CMarkerList() override;

    // UM_FILL_MARKER_LIST; every other message gives 0.
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnFillList(int n, CQuarvisDoc* doc);

    // The selection as the main frame reports it and changes it.
    bool IsRowSelected(int row) const;
    // Row -1 clears the selection; with scroll the row is brought into view. The row count.
    int SelectRow(int row, bool scroll);

    CQuarvisDoc* GetDocument() const { return m_pDoc; }
    // The text colour of a row that is not selected; invalid without a document.
    QColor RowTextColour(int row) const;
    // The menu appears only while the document has a current marker.
    bool HasContextMenu() const;
    void OnContextCommand(int id);
    void OnDblClk(int row);

    // Cell texts of one marker.
    static std::string ProfileText(const std::string& dataPath);
    static std::string TypeText(std::int16_t type, const CQuarvisDoc& doc);

    static QColor SelectedText() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor SelectedBackground() { return QColor(0x00, 0x7F, 0x7F); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Rows are selected by clicks (Ctrl and Shift add to them) and keys; dragging the mouse
    // over the list selects nothing.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Type, trace, sample and comment of one row.
    void SetMarkerCells(int row, const KMarker& marker);
    void SetRow(int row, const KMarker& marker, const std::string& profile);
    void SetCell(int row, int column, const std::string& text);
    void Redraw();

    CQuarvisDoc* m_pDoc = nullptr;
    bool m_bFilling = false;
};
