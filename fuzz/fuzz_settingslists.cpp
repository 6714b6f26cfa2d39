// What the program reads from the user's settings file besides the values of the
// options: the recent-file list ("Recent File List", "File1" ..) and the window
// placements of the data view and the site map ("DataView", "MapView"). Any file
// content gives at most four recent files, none empty, whose menu texts give the paths
// back; the list written again reads back the same; a placement read is one that reads
// back the same from what it writes, and is applied to a frame only where a screen
// shows it.

#include "fuzzqt.h"

#include "app/shell/recentfilelist.h"
#include "model/appsettings.h"
#include "platform/core/settings.h"
#include "platform/gui/windowplacement.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string g_file;
QMdiArea* g_area = nullptr;
QMdiSubWindow* g_child = nullptr;
QWidget* g_window = nullptr;

// QSettings reads a file again only when its time stamp or size changed.
void Touch(const std::string& file)
{
    static long tick = 1000000;
    ++tick;
    const timespec stamp[2] = {{tick, 0}, {tick, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), stamp, 0);
}

std::string MenuPath(const std::string& text, int index)
{
    const std::string prefix = "&" + std::to_string(index + 1) + " ";
    FUZZ_CHECK(text.compare(0, prefix.size(), prefix) == 0);
    std::string path;
    for (std::size_t i = prefix.size(); i < text.size(); ++i) {
        path += text[i];
        if (text[i] == '&') {
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '&');
            ++i;
        }
    }
    return path;
}

void CheckPlacement(const char* key)
{
    const platform::Settings store;
    std::string bytes;
    platform::WindowPlacement placement;
    if (!store.GetBinary(key, bytes) || !placement.FromBytes(bytes))
        return;
    FUZZ_CHECK(bytes.size() == platform::WindowPlacement::kStoredSize);
    // Written again (when the frame closes) and read at the next start: the same place.
    platform::WindowPlacement again;
    FUZZ_CHECK(again.FromBytes(placement.ToBytes()));
    FUZZ_CHECK(again.ToBytes() == placement.ToBytes());
    // Applied as the frames apply it: a sane place is fitted into the room the frame has
    // and read back as the place it was asked for; any other leaves the frame as it was.
    for (QWidget* frame : {g_window, static_cast<QWidget*>(g_child)}) {
        const QRect before = frame->geometry();
        const QRect room = platform::WindowPlacement::RoomFor(*frame, placement.normalPosition);
        if (!placement.Apply(*frame)) {
            FUZZ_CHECK(frame->geometry() == before);
        } else if (placement.showCmd != platform::WindowPlacement::SW_SHOWMAXIMIZED) {
            FUZZ_CHECK(room.isEmpty() || room.contains(frame->geometry()));
            FUZZ_CHECK(platform::WindowPlacement::Get(*frame).normalPosition == placement.normalPosition);
        }
        frame->showNormal();
        frame->setGeometry(10, 10, 300, 200);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartQt<QApplication>(argc, argv);
    g_file = fuzzsupport::SettingsFile();
    g_window = new QWidget;
    g_window->setGeometry(10, 10, 300, 200);
    g_window->show();
    g_area = new QMdiArea;
    g_area->resize(800, 600);
    g_child = g_area->addSubWindow(new QWidget);
    g_area->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Touch(g_file);

    CRecentFileList list(4);
    list.ReadList();
    FUZZ_CHECK(list.GetSize() <= 4);
    for (int i = 0; i < list.GetSize(); ++i) {
        FUZZ_CHECK(!list[i].empty());
        FUZZ_CHECK(MenuPath(list.GetMenuText(i), i) == list[i]);
    }
    CheckPlacement(AppSettings::kDataView);
    CheckPlacement(AppSettings::kMapView);

    // The list written at once and read at the next start: the same paths.
    FUZZ_CHECK(list.WriteList());
    Touch(g_file);
    CRecentFileList again(4);
    again.ReadList();
    FUZZ_CHECK(again.GetPaths() == list.GetPaths());
    return 0;
}
