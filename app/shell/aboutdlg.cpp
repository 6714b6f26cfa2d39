/*
 * Builds the About dialog and fills it in. The constructor lays out a fixed-size row: the picture,
 * a column of three text labels, and a vertical box with the OK button. The labels start with
 * template texts. It then calls OnInitDialog, which replaces only those texts whose version
 * strings can be read.
 */
#include "app/shell/aboutdlg.h"

#include "app/shell/versioninfo.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The designed texts, shown where the version strings have nothing to say.
const char kProductTemplate[] = "Quarvis";
const char kCopyrightTemplate[] = "Copyright (C) 2018";

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const CVersionInfo* info) : QDialog(parent), m_pInfo(info)
{
    setWindowTitle(QStringLiteral("About Quarvis"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/about.png")));
    picture->setFixedSize(100, 96);

    m_wndProduct = new QLabel(QString::fromUtf8(kProductTemplate), this);
    m_wndCopyright = new QLabel(QString::fromUtf8(kCopyrightTemplate), this);
    m_wndBuild = new QLabel(this);
    QFont productFont = m_wndProduct->font();
    productFont.setBold(true);
    m_wndProduct->setFont(productFont);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_wndProduct);
    texts->addWidget(m_wndCopyright);
    texts->addWidget(m_wndBuild);
    texts->addStretch(1);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_btnOK = buttons->addButton(QDialogButtonBox::Ok);
    m_btnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addSpacing(8);
    layout->addLayout(texts, 1);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog take its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OnInitDialog();
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog()
{
    const CVersionInfo own;
    // Without an info object from the caller, a local CVersionInfo is read. It lives only for this
    // call, and the reference points at whichever one is used.
    const CVersionInfo& info = m_pInfo ? *m_pInfo : own;

    std::string value;
    if (info.GetProductName(value))
        m_wndProduct->setText(QString::fromStdString(value));

    std::string build;
    // The build label is always set: "build: " plus the file version, or empty when no file
    // version is found.
    if (info.GetFileVersion(value))
        build = "build: " + value;
    m_wndBuild->setText(QString::fromStdString(build));

    std::string copyright;
    if (info.GetLegalCopyright(value))
        copyright = value;
    if (info.GetCompanyName(value))
        m_wndCopyright->setText(QString::fromStdString(copyright + " " + value));
    return true;
}
