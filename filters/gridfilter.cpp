/*
 * Keeps the grid size of the square smoothing filters as a choice index 0 to 4, converting it to
 * and from the odd size S = 2 * index + 3. Files store S under "GRID", while the main program
 * reads and sets the index itself through a choice set aimed at this object's m_nSizeIndex.
 */
#include "gridfilter.h"

#include "keyedvalue.h"

#include <algorithm>

namespace {

const char* const kSizeNames[CGridFilter::kSizeCount] = {"3x3", "5x5", "7x7", "9x9", "11x11"};

std::unique_ptr<FilterChoiceSet> MakeChoices(int* selected)
{
    auto choices = std::make_unique<FilterChoiceSet>();
    choices->names = kSizeNames;
    choices->count = CGridFilter::kSizeCount;
    choices->selected = selected;
    return choices;
}

int ClampIndex(int index)
{
    return std::clamp(index, 0, CGridFilter::kSizeCount - 1);
}

}  // namespace

CGridFilter::CGridFilter() : m_pSizeChoices(MakeChoices(&m_nSizeIndex)) {}

// A fresh choice set, not the other's, so that `selected` points at this object's own index.
CGridFilter::CGridFilter(const CGridFilter& other)
    : CFilter(other), m_nSizeIndex(other.m_nSizeIndex), m_pSizeChoices(MakeChoices(&m_nSizeIndex))
{
}

CGridFilter& CGridFilter::operator=(const CGridFilter& other)
{
    m_bEnabled = other.m_bEnabled;
    m_nSizeIndex = other.m_nSizeIndex;
    return *this;
}

CGridFilter::~CGridFilter() = default;

int CGridFilter::IndexToSize(int index)
{
    // Index 2 gives 2 * 2 + 3 = 7; index 9 is clamped to 4 first, giving 11.
    return 2 * ClampIndex(index) + 3;
}

int CGridFilter::SizeToIndex(int size)
{
    // In 64 bits: a size near the int limits read from a file must not overflow.
    const long long index = (static_cast<long long>(size) - 3) / 2;
    // Size 8 gives (8 - 3) / 2 = 2, the 7x7 choice; size 1 gives -1, which is clamped to 0.
    return static_cast<int>(std::clamp<long long>(index, 0, kSizeCount - 1));
}

int CGridFilter::HalfWidth() const
{
    return (IndexToSize(m_nSizeIndex) - 1) / 2;
}

bool CGridFilter::Load(std::istream& in)
{
    // A number that cannot be read leaves the size as it was.
    int size = IndexToSize(m_nSizeIndex);
    if (!ReadValue(in, "GRID", &size))
        return false;
    m_nSizeIndex = SizeToIndex(size);
    return true;
}

bool CGridFilter::Save(std::ostream& out)
{
    const int size = IndexToSize(m_nSizeIndex);
    // The file holds S itself, not the index.
    return WriteValue(out, "GRID", &size);
}

bool CGridFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 1);
    InitFilterParam(&info->params[0], this, "Grid size", FILTER_PARAM_CHOICE, m_pSizeChoices.get(), nullptr,
                    nullptr);
    return true;
}
