// The main() of every test program: headless Qt, settings and runtime files in a
// temporary folder, and a responder that records and answers every message box.

#include "testsupport.h"

#include "platform/core/messagebox.h"

#include <QApplication>
#include <QSettings>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <clocale>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

// The leak check does not follow __tls_get_addr: with it, the check misreads the
// dynamic TLS of the libraries that Qt's print support plugin loads (libcups and its
// kin) and stops the program at exit with a fatal error, depending only on how the
// test program happens to be laid out. Our own libraries are linked, not loaded, and
// keep no dynamic TLS.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:detect_leaks=1:intercept_tls_get_addr=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

namespace testsupport {
namespace {

std::vector<RecordedBox> g_boxes;
std::deque<int> g_answers;
std::function<void(const RecordedBox&)> g_observer;
std::string g_root;

int Respond(const platform::MessageBoxRequest& request)
{
    g_boxes.push_back({request.text, request.caption, request.flags});
    // A copy: the observer may show another box, which grows the list.
    if (const auto observer = g_observer) {
        const RecordedBox box = g_boxes.back();
        observer(box);
    }
    if (g_answers.empty())
        return platform::DefaultAnswer(request.flags);
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

}  // namespace

const std::vector<RecordedBox>& Boxes()
{
    return g_boxes;
}

void ResetBoxes()
{
    g_boxes.clear();
    g_answers.clear();
}

void QueueAnswer(int answer)
{
    g_answers.push_back(answer);
}

void SetBoxObserver(std::function<void(const RecordedBox&)> observer)
{
    g_observer = std::move(observer);
}

std::string ScratchDir()
{
    static std::atomic<int> counter{0};
    const std::string dir = g_root + "/t" + std::to_string(++counter);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> ReadFolder(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

long MappedResidentBytes(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream in("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream fields(line);
        // A mapping's first line: its address range in hexadecimal, "from-to".
        if (fields >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4)) * 1024;
    }
    return -1;
}

DecimalCommaLocale::DecimalCommaLocale() : m_saved(std::locale())
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name)) {
            std::locale::global(std::locale(name));
            m_active = true;
            break;
        }
    }
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::locale::global(m_saved);
    std::setlocale(LC_ALL, "C");
}

}  // namespace testsupport

namespace {

// Clears the recorded boxes, the box observer and the stored settings before every test, so that each
// test starts as on a first start, whatever ran before it in the same process.
class BoxReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        testsupport::ResetBoxes();
        testsupport::SetBoxObserver({});
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Norvane"),
                        QStringLiteral("NVX Quarvis 2018"));
        store.clear();
        store.sync();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::string pattern = (std::filesystem::temp_directory_path() / "quarvis-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    testsupport::g_root = pattern;
    const std::string runtime = pattern + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(pattern + "/settings"));

    platform::SetMessageBoxResponder(&testsupport::Respond);

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new BoxReset);
    const int result = RUN_ALL_TESTS();

    platform::SetMessageBoxResponder({});
    std::error_code ignored;
    std::filesystem::remove_all(testsupport::g_root, ignored);
    return result;
}
