#pragma once

class AppSettings;
class CQuarvisDoc;
class CSliderBarView;
class QWidget;

// The window the slider bar belongs to (the main frame implements it): the palette whose
// contrast the slider sets, the document whose views follow it, the data view whose
// hyperbola it edits, and the windows that are told when the bar hides.
class CSliderBarOwner {
public:
    virtual QWidget* GetOwnerWindow() = 0;
    virtual AppSettings& GetSettings() const = 0;
    virtual CQuarvisDoc* GetActiveDocument() const = 0;
    // The data view, or null.
    virtual CSliderBarView* GetSliderBarView() const = 0;

protected:
    ~CSliderBarOwner() = default;
};
