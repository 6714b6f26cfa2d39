// Fills the filter engine's table of editors with the settings dialogs and the Filter
// Manager when the library loads.

#include "agcfilterdlg.h"
#include "customgainfilterdlg.h"
#include "dcfilterdlg.h"
#include "delmeanfilterdlg.h"
#include "filtereditors.h"
#include "filtermanagerdlg.h"
#include "firfilterdlg.h"
#include "gridfilterdlg.h"
#include "hfirfilterdlg.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "thresholdfilterdlg.h"
#include "timegainfilterdlg.h"
#include "triangularfirfilter.h"

namespace {

// Keys the table by the type code that a default-constructed Filter reports, so each registered
// filter class must be default-constructible and its GetType alone decides which editor it gets.
template <typename Filter>
void Register(FilterEditFunction edit)
{
    SetFilterEditFunction(Filter().GetType(), edit);
}

// The lambda runs once, during static initialization of this variable; the bool exists only to
// make that call happen. The mean and median filters share the grid dialog, and the triangular FIR
// filter shares the plain FIR dialog.
[[maybe_unused]] const bool g_editorsRegistered = [] {
    Register<CDCFilter>(&CDCFilterDialog::EditFilter);
    Register<CTimeGainFilter>(&CTimeGainFilterDialog::EditFilter);
    Register<CDelMeanFilter>(&CDelMeanFilterDialog::EditFilter);
    Register<CMeanFilter>(&CGridFilterDialog::EditFilter);
    Register<CMedianFilter>(&CGridFilterDialog::EditFilter);
    Register<CCustomGainFilter>(&CCustomGainFilterDialog::EditFilter);
    Register<CAGCFilter>(&CAGCFilterDialog::EditFilter);
    Register<CThresholdFilter>(&CThresholdFilterDialog::EditFilter);
    Register<CFIRFilter>(&CFIRFilterDialog::EditFilter);
    Register<CTriangularFIRFilter>(&CFIRFilterDialog::EditFilter);
    Register<CHFIRFilter>(&CHFIRFilterDialog::EditFilter);
    SetFilterListEditFunction(&CFilterManagerDialog::Edit);
    return true;
}();

}  // namespace
