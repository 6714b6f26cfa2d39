// Marker files (.mrk): any bytes load into markers or are refused. Markers that were
// loaded are saved and loaded again unchanged: traces, samples, types and comments,
// whatever their length (a line break inside a comment is written as a blank, the
// writer's one change).

#include "fuzzsupport.h"

#include "model/markerlist.h"

#include <string>

namespace {

std::string Written(std::string comment)
{
    for (char& c : comment)
        if (c == '\r' || c == '\n')
            c = ' ';
    return comment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::WriteFile("LINE.mrk", text);
    const std::string base = fuzzsupport::ScratchDir() + "/LINE";
    KMarkerList list;
    if (!list.Load(base)) {
        FUZZ_CHECK(list.m_markers.empty());
        return 0;
    }
    FUZZ_CHECK(list.m_markers.size() <= KMarkerList::kMaxMarkers);
    for (const KMarker& m : list.m_markers)
        FUZZ_CHECK(m.m_bVisible == 1);

    // The user saves the project: the markers go back to their file.
    const std::string saved = fuzzsupport::ScratchDir() + "/SAVED";
    list.SetPathName(saved + ".mrk");
    list.MarkChanged();
    FUZZ_CHECK(list.Save());
    KMarkerList again;
    FUZZ_CHECK(again.Load(saved));
    FUZZ_CHECK(again.m_markers.size() == list.m_markers.size());
    for (std::size_t i = 0; i < list.m_markers.size(); ++i) {
        const KMarker& a = list.m_markers[i];
        const KMarker& b = again.m_markers[i];
        FUZZ_CHECK(a.m_nTrace == b.m_nTrace);
        FUZZ_CHECK(a.m_nSample == b.m_nSample);
        FUZZ_CHECK(a.m_nType == b.m_nType);
        FUZZ_CHECK(Written(a.m_strComment) == b.m_strComment);
    }
    return 0;
}
