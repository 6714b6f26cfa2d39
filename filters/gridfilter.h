#pragma once

#include "filter.h"

#include <memory>

// Base of the two-dimensional smoothing filters: a square neighbourhood of S traces by
// S samples (S = 3, 5, 7, 9 or 11) around each output sample, clipped at the block's
// edges. Holds the grid size, its "GRID" key and its choice parameter.
class CGridFilter : public CFilter {
public:
    static constexpr int kSizeCount = 5;

    CGridFilter();
    CGridFilter(const CGridFilter& other);
    // Copies the enabled flag and the size only: each object's choice set keeps
    // pointing at its own index.
    CGridFilter& operator=(const CGridFilter& other);
    ~CGridFilter() override;

    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool GetInfo(FilterInfo* info) override;

    // S for a choice index; an index outside the choices counts as the nearest one.
    static int IndexToSize(int index);
    // The choice index for S, (S - 3) / 2 rounded toward zero, kept within the choices.
    static int SizeToIndex(int size);
    // Half the window, (S - 1) / 2, of the current size.
    int HalfWidth() const;

    int m_nSizeIndex = 0;  // 0 -> 3x3 ... 4 -> 11x11
    // How the main program shows and sets the size; `selected` points at m_nSizeIndex.
    std::unique_ptr<FilterChoiceSet> m_pSizeChoices;
};
