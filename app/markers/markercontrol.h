#pragma once

#include "platform/gui/floatingbar.h"

class CMarkerList;

// The floating bar "Marker list" of the main frame around the marker list.
class CMarkerControl : public platform::FloatingBar {
    Q_OBJECT
public:
    explicit CMarkerControl(QWidget* parent = nullptr);
    ~CMarkerControl() override;

    // Builds the bar and its list; false when the bar cannot be built.
    bool Create(QWidget* parent, unsigned style, unsigned id, unsigned unused = 0);

    CMarkerList* GetList() const { return m_wndList; }

private:
    CMarkerList* m_wndList = nullptr;
};
