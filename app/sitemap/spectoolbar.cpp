#include "app/sitemap/spectoolbar.h"

#include "app/shell/commandids.h"
#include "app/shell/commandprompts.h"

#include <QLineEdit>

CSpecToolBar::CSpecToolBar(QWidget* parent) : QToolBar(QStringLiteral("Site map"), parent)
{
    setObjectName(QStringLiteral("toolbar135"));
    setIconSize(QSize(16, 15));
    setAllowedAreas(Qt::AllToolBarAreas);
}

bool CSpecToolBar::CreateZoomField()
{
    m_wndZoom = new QLineEdit(this);
    m_wndZoom->setObjectName(QStringLiteral("zoomField%1").arg(ID_MAP_ZOOM_FIELD));
    // The button's place less 2 pixels on every side.
    m_wndZoom->setFixedWidth(kZoomFieldWidth - 4);
    m_wndZoom->setText(QStringLiteral("100%"));
    m_wndZoom->setStatusTip(CommandStatusText(ID_MAP_ZOOM_FIELD));
    m_wndZoom->setToolTip(CommandToolTip(ID_MAP_ZOOM_FIELD));
    m_wndZoom->setEnabled(false);
    connect(m_wndZoom, &QLineEdit::textEdited, this, [this] { OnZoomField(); });
    addWidget(m_wndZoom);
    return true;
}
