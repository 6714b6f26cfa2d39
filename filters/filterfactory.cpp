#include "filterfactory.h"

// Filter classes, in registry order.
#include "dcfilter.h"
#include "timegainfilter.h"
#include "delmeanfilter.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "customgainfilter.h"
#include "agcfilter.h"
#include "thresholdfilter.h"
#include "firfilter.h"
#include "triangularfirfilter.h"
#include "hfirfilter.h"

#include <memory>

void CFilterFactory::Init(int type, const char* className, const char* displayName)
{
    m_type = type;
    m_className = className ? className : "";
    m_displayName = displayName ? displayName : "";
}

namespace {

// Owns the factories; destroyed after the library object, in reverse order of building.
class FilterFactoryRegistry {
public:
    FilterFactoryRegistry()
    {
        // Each filter class has its fixed place; the order is the one users see.
        Add<CDCFilter>();
        Add<CTimeGainFilter>();
        Add<CDelMeanFilter>();
        Add<CMeanFilter>();
        Add<CMedianFilter>();
        Add<CCustomGainFilter>();
        Add<CAGCFilter>();
        Add<CThresholdFilter>();
        Add<CFIRFilter>();
        Add<CTriangularFIRFilter>();
        Add<CHFIRFilter>();
    }
    ~FilterFactoryRegistry()
    {
        for (CFilterFactory* factory : m_factories)
            delete factory;
    }

    template <typename T>
    void Add()
    {
        m_factories.push_back(new CFilterFactoryTemplate<T>());
    }

    std::vector<CFilterFactory*> m_factories;
};

FilterFactoryRegistry g_filterFactories;

// The library object: constructed after the registry and destroyed before it. It reads
// no settings and creates no window.
class CFilterManagerApp {
public:
    const char* m_pszAppName = "tracefx.dll";
};

CFilterManagerApp g_theApp;

}  // namespace

const std::vector<CFilterFactory*>& FilterFactories()
{
    return g_filterFactories.m_factories;
}
