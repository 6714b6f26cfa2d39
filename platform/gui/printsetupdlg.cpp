/*
 * Builds the Print Setup dialog from the program's printer and, on OK, writes the choices back to
 * it. The constructor reads the printer into four fields (printer index, path bytes, paper index,
 * orientation). DoDataExchange moves those fields into the controls when loading and back into the
 * fields when saving, and Apply turns the fields into printer settings. The printer list is the
 * system's printers followed by one PDF entry, so an index equal to the printer count means PDF
 * everywhere. FilePrintSetup ties these together and touches the printer only on IDOK.
 */
#include "printsetupdlg.h"

#include "filedlg.h"
#include "guimessagebox.h"
#include "printableview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// One responder for the whole process, kept from call to call; an empty function means none is
// set.
PrintSetupHandler& Responder()
{
    static PrintSetupHandler responder;
    return responder;
}

}  // namespace

// Built once. Its order is the order of the paper list, and m_nPaper is an index into this vector.
const std::vector<QPageSize::PageSizeId>& PrintSetupDlg::PaperSizes()
{
    static const std::vector<QPageSize::PageSizeId> sizes = {
        QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid,
        QPageSize::Executive, QPageSize::B5};
    return sizes;
}

PrintSetupDlg::PrintSetupDlg(QPrinter& printer, QWidget* parent) : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("Print Setup"));
    // Read once here. IsPdfChosen, Apply and the PDF entry's index all count on this list staying
    // the same while the dialog lives.
    m_printerNames = QPrinterInfo::availablePrinterNames();

    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* printerGrid = new QGridLayout(printerBox);
    m_comboPrinter = new QComboBox(printerBox);
    m_comboPrinter->addItems(m_printerNames);
    // Appended after the system printers, so its index is m_printerNames.size().
    m_comboPrinter->addItem(QString::fromLatin1(kPdfPrinterName));
    m_editFile = new QLineEdit(printerBox);
    m_btnBrowse = new QPushButton(QStringLiteral("&Browse..."), printerBox);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), printerBox);
    nameLabel->setBuddy(m_comboPrinter);
    auto* fileLabel = new QLabel(QStringLiteral("&File:"), printerBox);
    fileLabel->setBuddy(m_editFile);
    printerGrid->addWidget(nameLabel, 0, 0);
    printerGrid->addWidget(m_comboPrinter, 0, 1, 1, 2);
    printerGrid->addWidget(fileLabel, 1, 0);
    printerGrid->addWidget(m_editFile, 1, 1);
    printerGrid->addWidget(m_btnBrowse, 1, 2);
    printerGrid->setColumnStretch(1, 1);

    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperLayout = new QHBoxLayout(paperBox);
    m_comboPaper = new QComboBox(paperBox);
    for (const QPageSize::PageSizeId id : PaperSizes())
        m_comboPaper->addItem(QPageSize::name(id));
    auto* sizeLabel = new QLabel(QStringLiteral("Si&ze:"), paperBox);
    sizeLabel->setBuddy(m_comboPaper);
    paperLayout->addWidget(sizeLabel);
    paperLayout->addWidget(m_comboPaper, 1);

    auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* orientationLayout = new QVBoxLayout(orientationBox);
    m_radioPortrait = new QRadioButton(QStringLiteral("P&ortrait"), orientationBox);
    m_radioLandscape = new QRadioButton(QStringLiteral("L&andscape"), orientationBox);
    auto* group = new QButtonGroup(this);
    group->addButton(m_radioPortrait, 0);
    group->addButton(m_radioLandscape, 1);
    orientationLayout->addWidget(m_radioPortrait);
    orientationLayout->addWidget(m_radioLandscape);

    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QGridLayout(this);
    layout->addWidget(printerBox, 0, 0, 1, 2);
    layout->addWidget(paperBox, 1, 0);
    layout->addWidget(orientationBox, 1, 1);
    layout->addLayout(CreateOkCancelButtons(ok, cancel), 2, 0, 1, 2);

    // The printer as it is now.
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    const qsizetype index = m_printerNames.indexOf(printer.printerName());
    // A PDF printer, or a system printer name that is no longer listed, selects the PDF entry.
    // With two printers and an unknown name, m_nPrinter becomes 2.
    m_nPrinter = pdf || index < 0 ? static_cast<int>(m_printerNames.size()) : static_cast<int>(index);
    const QByteArray file = QFile::encodeName(printer.outputFileName());
    m_strFile.assign(file.constData(), static_cast<std::size_t>(file.size()));
    const QPageSize::PageSizeId paper = printer.pageLayout().pageSize().id();
    const auto& sizes = PaperSizes();
    const auto found = std::find(sizes.begin(), sizes.end(), paper);
    // A paper size that is not in PaperSizes() falls back to the first entry, A4.
    m_nPaper = found == sizes.end() ? 0 : static_cast<int>(found - sizes.begin());
    m_nOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;

    connect(m_btnBrowse, &QPushButton::clicked, this, &PrintSetupDlg::OnBrowse);
    // Keeps the file box and Browse enabled only while the PDF entry is chosen.
    connect(m_comboPrinter, &QComboBox::currentIndexChanged, this, [this] { UpdateFileControls(); });
}

bool PrintSetupDlg::IsPdfChosen() const
{
    return m_comboPrinter->currentIndex() == static_cast<int>(m_printerNames.size());
}

void PrintSetupDlg::UpdateFileControls()
{
    m_editFile->setEnabled(IsPdfChosen());
    m_btnBrowse->setEnabled(IsPdfChosen());
}

void PrintSetupDlg::DoDataExchange(DataExchange& dx)
{
    dx.ComboIndex(m_comboPrinter, m_nPrinter);
    dx.ComboIndex(m_comboPaper, m_nPaper);
    // A path is the file system's bytes, not a text of the survey files.
    if (dx.IsSaving()) {
        const QByteArray file = QFile::encodeName(m_editFile->text().trimmed());
        m_strFile.assign(file.constData(), static_cast<std::size_t>(file.size()));
        m_nOrientation = m_radioLandscape->isChecked() ? 1 : 0;
    } else {
        m_editFile->setText(QFile::decodeName(QByteArray::fromStdString(m_strFile)));
        (m_nOrientation == 1 ? m_radioLandscape : m_radioPortrait)->setChecked(true);
        // Sets the file controls for the loaded printer even when loading left the combo index
        // unchanged and no change signal fired.
        UpdateFileControls();
    }
}

void PrintSetupDlg::OnBrowse()
{
    std::string path;
    const QByteArray current = QFile::encodeName(m_editFile->text().trimmed());
    // The current path starts the file dialog. The text is replaced only when the dialog returns
    // true, so cancelling keeps it.
    if (SaveFileDialog("pdf", std::string(current.constData(), static_cast<std::size_t>(current.size())), kPdfFileFilter,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, GetSafeHwnd(), path))
        m_editFile->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

void PrintSetupDlg::Apply(QPrinter& printer) const
{
    // Tests the stored index, not the combo, so Apply works from the fields alone. Any index
    // outside the system printers means PDF.
    const bool pdf = m_nPrinter < 0 || m_nPrinter >= static_cast<int>(m_printerNames.size());
    if (pdf) {
        // The name first: an empty one would turn the printer back to a system printer.
        // Without a file the next print asks for one.
        printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(m_strFile)));
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        // The index is in range here, because the branch above took every index below 0 or at or
        // above the printer count.
        printer.setPrinterName(m_printerNames[m_nPrinter]);
    }
    const auto& sizes = PaperSizes();
    // Clamped to 0..7 for the eight sizes, so an m_nPaper of 20 gives B5 rather than reading past
    // the vector.
    printer.setPageSize(QPageSize(sizes[static_cast<std::size_t>(std::clamp(m_nPaper, 0, static_cast<int>(sizes.size()) - 1))]));
    printer.setPageOrientation(m_nOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void SetPrintSetupResponder(PrintSetupHandler responder)
{
    Responder() = std::move(responder);
}

int FilePrintSetup(QPrinter& printer, QWidget* owner)
{
    // Without a responder, the dialog needs a widget application. In a plain core application no
    // dialog is built, and the setup counts as cancelled.
    if (!Responder() && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;
    PrintSetupDlg dlg(printer, owner ? owner->window() : QApplication::activeWindow());
    const int result = RunDialog(dlg, Responder());
    // Only OK touches the printer; any other result leaves it as it was.
    if (result == IDOK)
        dlg.Apply(printer);
    return result;
}

}  // namespace platform
