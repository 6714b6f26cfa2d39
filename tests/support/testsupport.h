#pragma once

#include "platform/core/fileerror.h"
#include "platform/core/linereader.h"

#include <functional>
#include <istream>
#include <ios>
#include <locale>
#include <map>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Shared by every test program: the message boxes shown so far, and scratch folders.
namespace testsupport {

struct RecordedBox {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

// Every box shown since the last ResetBoxes, in order.
const std::vector<RecordedBox>& Boxes();
void ResetBoxes();
// The next box gets this answer; without a queued answer a box gets its first button.
void QueueAnswer(int answer);
// Told of every box before it is answered, until the next test starts: a test that must
// show a box outside the program (to another process), or keep it up as a person would
// who does not answer, installs one.
void SetBoxObserver(std::function<void(const RecordedBox&)> observer);

// Keeps what a reader reports instead of showing it: a test passes one where the program
// passes platform::MessageBoxReporter().
class RecordingReporter : public platform::FileErrorReporter {
public:
    struct Entry {
        platform::FileError error;
        Kind kind;
    };
    void Report(const platform::FileError& error, Kind kind) override { entries.push_back({error, kind}); }
    std::vector<Entry> entries;
};

// Every line platform::ReadLine gives of `in`, with its status; at most 101, so that a
// reader that never ends fails the test instead of hanging it.
inline std::vector<std::pair<platform::LineStatus, std::string>> ReadAllLines(std::istream& in, std::size_t maxChars)
{
    std::vector<std::pair<platform::LineStatus, std::string>> lines;
    std::string line;
    for (;;) {
        const platform::LineStatus status = platform::ReadLine(in, line, maxChars);
        if (status == platform::LineStatus::End)
            break;
        lines.emplace_back(status, line);
        if (lines.size() > 100)
            break;
    }
    return lines;
}

// A buffer whose device fails after it gave `text`, as a pulled stick or a dropped share
// does: the next read throws.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : m_text(std::move(text)) {}

protected:
    int_type underflow() override
    {
        if (m_given)
            throw std::ios_base::failure("read error");
        m_given = true;
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        return traits_type::to_int_type(m_text[0]);
    }

private:
    std::string m_text;
    bool m_given = false;
};

// A new empty folder for one test; all of them go when the test program ends.
std::string ScratchDir();
// Writes bytes exactly as given (no line-end translation) and returns the path.
std::string WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
// Every file of a folder (not its subfolders) by name, with its bytes.
std::map<std::string, std::string> ReadFolder(const std::string& dir);

// Bytes of the memory mapping that holds `address` which are resident in this process, as
// the system counts them (/proc/self/smaps); -1 when no mapping holds it.
long MappedResidentBytes(const void* address);

// For the life of the object the process runs in a decimal-comma locale (de_DE, built
// by the setup script), both the C locale and the C++ global one; Active() tells
// whether such a locale exists here. The C locale comes back afterwards.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool Active() const { return m_active; }

private:
    std::locale m_saved;
    bool m_active = false;
};

}  // namespace testsupport
