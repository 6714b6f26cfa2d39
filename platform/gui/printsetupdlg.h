#pragma once

#include "datadlg.h"

#include <QPageSize>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace platform {

// Print Setup: which printer the program prints on (a system printer or a PDF file),
// the paper size and the orientation. It edits the program's one printer, which the
// print commands and Print Direct then use; only OK changes it.
class PLATFORM_API PrintSetupDlg : public DataDialog {
    Q_OBJECT
public:
    // The choice of the printer list that writes PDF files.
    static constexpr const char* kPdfPrinterName = "Print to File (PDF)";

    explicit PrintSetupDlg(QPrinter& printer, QWidget* parent = nullptr);

    // The paper sizes offered, in the list's order.
    static const std::vector<QPageSize::PageSizeId>& PaperSizes();

    // Puts the dialog's choices on the printer.
    void Apply(QPrinter& printer) const;
    // The file dialog for the PDF file.
    void OnBrowse();

    int m_nPrinter = 0;     // entry of the printer list; the last one is the PDF file
    std::string m_strFile;  // the PDF file (bytes of the path)
    int m_nPaper = 0;       // entry of PaperSizes()
    int m_nOrientation = 0; // 0 portrait, 1 landscape

    QComboBox* PrinterList() const { return m_comboPrinter; }
    QLineEdit* FileEdit() const { return m_editFile; }
    QComboBox* PaperList() const { return m_comboPaper; }
    QRadioButton* LandscapeButton() const { return m_radioLandscape; }
    // True while the PDF file is chosen as the printer.
    bool IsPdfChosen() const;

protected:
    void DoDataExchange(DataExchange& dx) override;

private:
    void UpdateFileControls();

    QStringList m_printerNames;  // the system's printers
    QComboBox* m_comboPrinter = nullptr;
    QLineEdit* m_editFile = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QComboBox* m_comboPaper = nullptr;
    QRadioButton* m_radioPortrait = nullptr;
    QRadioButton* m_radioLandscape = nullptr;
};

// Stands in for the modal loop in tests, as the palette editor's responder does.
using PrintSetupHandler = std::function<void(PrintSetupDlg&)>;
PLATFORM_API void SetPrintSetupResponder(PrintSetupHandler responder);

// File > Print Setup on the program's printer; IDOK when the printer was changed.
PLATFORM_API int FilePrintSetup(QPrinter& printer, QWidget* owner);

}  // namespace platform
