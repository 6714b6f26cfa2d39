// Marker files (.mrk): any bytes load into markers or are refused. A file whose markers
// the user leaves unchanged is written back byte for byte or not at all, by every save
// (also of a copy of its list, of the list with the same markers set again, and of a
// profile moved to a copy of its files): what the reader passed over or refused stays.
// Markers that were loaded are saved and loaded again unchanged: traces, samples, types
// and comments, whatever their length (a line break inside a comment is written as a
// blank, the writer's one change).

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
    const std::string path = fuzzsupport::WriteFile("LINE.mrk", text);
    const std::string base = fuzzsupport::ScratchDir() + "/LINE";
    KMarkerList list;
    const bool loaded = list.Load(base);
    if (!loaded)
        FUZZ_CHECK(list.m_markers.empty());

    // Left unchanged, the file stays as it is through every save.
    FUZZ_CHECK(list.IsFileKept());
    FUZZ_CHECK(!list.IsChangedOnDisk());
    FUZZ_CHECK(!list.WouldReplaceUnreadFile());
    FUZZ_CHECK(list.Save());
    FUZZ_CHECK(fuzzsupport::ReadFile(path) == text);
    // A copy of the list with its markers set again (from the other channel), hidden.
    KMarkerList copy = list;
    copy.m_markers = list.m_markers;
    for (KMarker& m : copy.m_markers)
        m.m_bVisible = 0;
    FUZZ_CHECK(copy.Save());
    FUZZ_CHECK(fuzzsupport::ReadFile(path) == text);
    // The profile moved to a copy of its files: the copy is kept the same way.
    const std::string moved = fuzzsupport::WriteFile("MOVED.mrk", text);
    KMarkerList relocated;
    FUZZ_CHECK(relocated.Load(fuzzsupport::ScratchDir() + "/MOVED") == loaded);
    relocated.TakeEditsFrom(list);
    FUZZ_CHECK(relocated.Save());
    FUZZ_CHECK(fuzzsupport::ReadFile(moved) == text);

    if (!loaded) {
        // Changed by the user: the refused file is replaced only after the question.
        KMarkerList edited = list;
        edited.Add(KMarker());
        FUZZ_CHECK(edited.WouldReplaceUnreadFile());
        return 0;
    }
    FUZZ_CHECK(list.m_markers.size() <= KMarkerList::kMaxMarkers);
    for (const KMarker& m : list.m_markers)
        FUZZ_CHECK(m.m_bVisible == 1);

    // The user saves the project: the markers go back to their file.
    const std::string saved = fuzzsupport::ScratchDir() + "/SAVED";
    list.SetPathName(saved + ".mrk");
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
