#include "app/dataview/childframe.h"

#include "app/shell/commandids.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"
#include "app/dataview/slidetoolbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>

CChildFrame::CChildFrame(CQuarvisDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_pDoc(&doc)
{
    // A main window of its own holds the toolbar, so that the toolbar's overflow button
    // opens the buttons that do not fit a narrow frame.
    auto* client = new QMainWindow(nullptr, Qt::Widget);
    m_wndToolBar = new CSlideToolBar(doc, client);
    m_wndToolBar->LoadToolBar();
    // The toolbar has no place to come back from once hidden.
    m_wndToolBar->toggleViewAction()->setVisible(false);
    m_pView = new CQuarvisView(doc, client);
    client->setCentralWidget(m_pView);
    client->addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    setWidget(client);
    // The keys (arrows, Delete) belong to the data view: the frame hands its focus to the
    // view, not to the first control of the toolbar (the contrast slider).
    client->setFocusProxy(m_pView);
    setFocusProxy(m_pView);

    // The filter button is the document's command: the main frame routes it with its
    // menu entry and key. The other buttons are the view's own.
    for (QAction* action : m_wndToolBar->actions()) {
        const int id = action->data().toInt();
        if (id != 0 && id != ID_CONTRAST_SLIDER && id != ID_TOGGLE_FILTERS)
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    connect(m_pView, &CQuarvisView::commandStatesChanged, this, &CChildFrame::OnUpdateCmdUI);
    OnUpdateFrameTitle();
    OnUpdateCmdUI();
}

CChildFrame::~CChildFrame()
{
    // The site map never outlives the data view.
    if (m_pDoc && m_pDoc->m_pMapFrame)
        m_pDoc->CloseOtherFrames(m_pView);
}

void CChildFrame::ActivateFrame()
{
    if (!m_pDoc || !m_pDoc->m_pProject || !m_bFirstActivation)
        return;
    m_bFirstActivation = false;
    if (m_pDoc->CreateSiteMapIfVisible() && mdiArea())
        mdiArea()->setActiveSubWindow(this);
}

void CChildFrame::OnCommand(int id)
{
    const auto& tools = CSlideToolBar::MarkerToolIds();
    for (std::size_t k = 0; k < tools.size(); ++k)
        if (tools[k] == id)
            m_pView->SetMarkerTool(static_cast<int>(k) + 1);
    if (id == ID_INSERT_HYPERBOLA)
        m_pView->OnInsertHyperbola();
    else if (id == ID_CHANGE_CHANNEL)
        m_pView->OnChangeChannel();
    OnUpdateCmdUI();
}

void CChildFrame::OnUpdateCmdUI()
{
    const auto& tools = CSlideToolBar::MarkerToolIds();
    for (std::size_t k = 0; k < tools.size(); ++k)
        if (QAction* action = m_wndToolBar->GetAction(tools[k]))
            action->setChecked(m_pView->m_nMarkerTool == static_cast<int>(k) + 1);
    if (QAction* action = m_wndToolBar->GetAction(ID_INSERT_HYPERBOLA))
        action->setChecked(m_pView->m_bHyperbolaMode);
    if (QAction* action = m_wndToolBar->GetAction(ID_CHANGE_CHANNEL))
        action->setEnabled(m_pView->HasSeveralChannels());
    // Every change of the contrast (this slider, the palette editor) ends in the view's
    // update, which lands here: the slider shows what the view draws with.
    m_wndToolBar->ShowContrast();
}

void CChildFrame::OnUpdateFrameTitle()
{
    setWindowTitle(QStringLiteral("Data view"));
}

void CChildFrame::SetChannelImage(int channel)
{
    m_wndToolBar->SetChannelImage(channel);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Whoever closes the project deletes this frame; it never closes on its own.
    event->ignore();
    emit closeRequested();
}
