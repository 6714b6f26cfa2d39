// Every reader of a survey file meets files that were cut short, edited by hand or
// damaged. Whatever the bytes, a reader ends with an answer: no crash, no hang, no read
// or write outside its buffers (the suite runs under the sanitizers).

#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/headerinfo.h"
#include "model/keyvaluefile.h"
#include "model/markerlist.h"
#include "model/projectheader.h"
#include "model/quarvisproject.h"
#include "projectfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deterministic damage: each seed gives one damaged copy of `text`.
class Damage {
public:
    // Seed 0 starts from 12345 rather than from 0, a state that the shift-and-xor steps in Next
    // would never leave.
    explicit Damage(std::uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}

    // Takes the text by value and returns the damaged copy. It runs one to three rounds, and each
    // round picks one of seven kinds of damage.
    std::string Apply(std::string text)
    {
        const int rounds = 1 + static_cast<int>(Next(3));
        for (int r = 0; r < rounds; ++r) {
            // Next(7) yields 0 to 6, and 6 falls through to the default case.
            switch (Next(7)) {
            case 0:  // a byte becomes any byte
                if (!text.empty())
                    text[Next(text.size())] = static_cast<char>(Next(256));
                break;
            case 1:  // cut short
                // Next(size + 1) can keep the whole text or cut it down to nothing.
                text.resize(Next(text.size() + 1));
                break;
            case 2:  // a number replaced by an absurd one
                ReplaceNumber(text);
                break;
            case 3:  // a line repeated
            // Cases 3 and 4 share this code. The coin flip below, not the case label, decides
            // whether the line is repeated or dropped.
            case 4:  // a line dropped
            {
                const auto [begin, end] = RandomLine(text);
                // The range is empty only when the text is empty.
                if (begin < end) {
                    const std::string line = text.substr(begin, end - begin);
                    // Inserting at end puts the copy directly after the line, including its
                    // newline.
                    if (Next(2) == 0)
                        text.insert(end, line);
                    else
                        text.erase(begin, end - begin);
                }
                break;
            }
            case 5:  // a very long line
                // Inserts a run of 3000 to 5999 copies of one digit at any position, including the
                // end.
                text.insert(Next(text.size() + 1), std::string(3000 + Next(3000), static_cast<char>('0' + Next(10))));
                break;
            default:  // CR LF turned into LF or a lone CR
                // For each CR LF, half the time one byte is erased: the CR, leaving "\n", or the
                // LF, leaving a lone "\r".
                for (std::size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 1))
                    if (Next(2) == 0)
                        text.erase(i + (Next(2) == 0 ? 0 : 1), 1);
                break;
            }
        }
        return text;
    }

private:
    // The state advances even when bound is 0, so the sequence for a seed does not depend on the
    // text lengths it meets. m_state is 32 bits, so the left shifts drop their high bits.
    std::size_t Next(std::size_t bound)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return bound == 0 ? 0 : m_state % bound;
    }

    // Picks a random offset and returns the whole line containing it, newline included. For
    // "ab\ncd", offset 2 lands on the '\n'; rfind returns 2, so begin is 3 and end is 5, giving
    // "cd".
    std::pair<std::size_t, std::size_t> RandomLine(const std::string& text)
    {
        if (text.empty())
            return {0, 0};
        std::size_t begin = text.rfind('\n', Next(text.size()));
        begin = begin == std::string::npos ? 0 : begin + 1;
        std::size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        return {begin, end};
    }

    // Scans forward from a random offset to the first digit, then takes digits and dots. If no
    // digit follows, at equals the size and the value is appended at the end. The empty string
    // deletes the number.
    void ReplaceNumber(std::string& text)
    {
        static const char* const kAbsurd[] = {"-1", "0", "2147483647", "2147483648", "-2147483649",
                                              "99999999999999999999", "1e308", "-1e-320", "nan", "", "65536",
                                              "4294967296"};
        std::size_t at = Next(text.size() + 1);
        while (at < text.size() && !(text[at] >= '0' && text[at] <= '9'))
            ++at;
        std::size_t end = at;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
            ++end;
        text.replace(at, end - at, kAbsurd[Next(std::size(kAbsurd))]);
    }

    std::uint32_t m_state;
};

constexpr int kCopies = 150;

// Each seed gets a fresh Damage, so a failure reproduces from its traced seed alone. ResetBoxes
// runs after every read, so boxes from one copy are not seen by the next.
void ForEachDamagedCopy(const std::string& original, const std::function<void(const std::string&)>& read)
{
    for (int seed = 0; seed < kCopies; ++seed) {
        SCOPED_TRACE("damage seed " + std::to_string(seed));
        read(Damage(static_cast<std::uint32_t>(seed)).Apply(original));
        testsupport::ResetBoxes();
    }
}

// A well-formed profile header of KEY:VALUE lines, some with trailing blanks, for Damage to work
// on.
const char kHeader[] =
    "SAMPLES:512\r\nFREQUENCY:1000.000     \r\nFREQUENCY STEPS:20\r\nSIGNAL POSITION:0.100        \r\n"
    "RAW SIGNAL POSITION:100\r\nDISTANCE FLAG:1\r\nTIME FLAG:0\r\nPROGRAM FLAG:0\r\nEXTERNAL FLAG:0\r\n"
    "TIME INTERVAL:0.100        \r\nDISTANCE INTERVAL:0.050        \r\nOPERATOR:Surveyor\r\nCUSTOMER:\r\n"
    "SITE:Harbour\r\nANTENNAS:500 MHz\r\nANTENNA ORIENTATION:NOT VALID FIELD\r\nANTENNA SEPARATION:0.180        \r\n"
    "COMMENT:\r\nTIMEWINDOW:512.000      \r\nSTACKS:16\r\nSTACK EXPONENT:4\r\nSTACKING TIME:0.336        \r\n"
    "LAST TRACE:1200\r\nSTOP POSITION:60.000       \r\nSYSTEM CALIBRATION:0.00001000\r\nSTART POSITION:0.000        \r\n"
    "SHORT FLAG:1\r\nINTERMEDIATE FLAG:0\r\nLONG FLAG:0\r\nPREPROCESSING:0\r\nHIGH:0\r\nLOW:0\r\n"
    "FIXED INCREMENT:0.000        \r\nFIXED MOVES UP:0\r\nFIXED MOVES DOWN:1\r\nFIXED POSITION:0.000        \r\n"
    "WHEEL CALIBRATION:0.000        \r\nPOSITIVE DIRECTION:1\r\n";

TEST(MalformedInput, ProfileHeaders)
{
    const std::string dir = testsupport::ScratchDir();
    ForEachDamagedCopy(kHeader, [&](const std::string& text) {
        testsupport::WriteFile(dir + "/LINE01.rad", text);
        KHeaderInfo header;
        // Read takes the path without an extension and reads the .rad file. Whatever it accepts
        // must have at least one sample and a last trace that is not negative, and must write
        // back.
        if (header.Read(dir + "/LINE01")) {
            EXPECT_GE(header.m_samples, 1);
            EXPECT_GE(header.m_lastTrace, 0);
            EXPECT_TRUE(header.Write());
        }
    });
}

TEST(MalformedInput, MarkerFiles)
{
    const std::string dir = testsupport::ScratchDir();
    // A header line followed by three tab-separated marker lines; the last one has an empty text
    // field.
    const std::string text = "HEADER VERSION:100\r\n10\t20\t1\tpipe\r\n200\t40\t13\tcable, 2 m\r\n5\t5\t0\t\r\n";
    ForEachDamagedCopy(text, [&](const std::string& damaged) {
        testsupport::WriteFile(dir + "/LINE01.mrk", damaged);
        KMarkerList markers;
        if (markers.Load(dir + "/LINE01"))
            EXPECT_LE(markers.m_markers.size(), 8u);
    });
}

TEST(MalformedInput, CoordinateFiles)
{
    const std::string dir = testsupport::ScratchDir();
    // Three tab-separated coordinate lines; the last one uses S, W and a negative height.
    const std::string text = "1\t2024-03-05\t07:08:09\t59.91000000000\tN\t10.75000000000\tE\t12.5 \tM\t0.0\r\n"
                             "11\t2024-03-05\t07:08:09\t59.91010000000\tN\t10.75020000000\tE\t12.7 \tM\t0.0\r\n"
                             "21\t2024-03-05\t07:08:09\t59.91020000000\tS\t10.75040000000\tW\t-3.0 \tM\t0.0\r\n";
    ForEachDamagedCopy(text, [&](const std::string& damaged) {
        testsupport::WriteFile(dir + "/LINE01.cor", damaged);
        AppSettings settings;
        KGPSProfile profile(settings);
        // The file is there and small: it is read, and a damaged line is refused on its
        // own, never more than the lines the file has.
        ASSERT_TRUE(profile.ReadCoordinates(dir + "/LINE01")) << profile.GetError().message;
        EXPECT_TRUE(profile.GetError().IsEmpty());
        // Counting every LF and every CR gives an upper bound on the lines, because a CR LF is
        // counted twice and a lone CR left by Damage may still end a line.
        const std::size_t lines =
            1 + static_cast<std::size_t>(std::count(damaged.begin(), damaged.end(), '\n') +
                                         std::count(damaged.begin(), damaged.end(), '\r'));
        EXPECT_LE(profile.m_coords.size(), lines);
        std::vector<point3D> points;
        profile.GetPoints(points, 0, 0);
        // GetPoints with arguments 0 and 0 must give one point per coordinate read. The calls
        // after it only have to finish on whatever was read.
        EXPECT_EQ(profile.m_coords.size(), points.size());
        profile.GetPoints(points, 1, 30);
        profile.DistanceTo(point3D(1075000.0, 5991000.0, 0.0));
    });
}

TEST(MalformedInput, FilterDefinitionFiles)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string text = "FILTER:1\r\nSTART:10\r\nEND:20\r\nFILTER:5\r\nGRID:7\r\nFILTER:10\r\nSCALE:3000\r\n"
                             "WINDOW:41\r\nFILTER:13\r\nLOW:2\r\nHIGH:30\r\nSTART:64\r\nFILTER:8\r\nFIRST:2\r\n"
                             "LAST:7\r\nFILE:0\r\nFILTER:11\r\nLOW:3\r\nHIGH:21\r\n";
    // Whatever values a file holds, the filters stay inside the block they are given.
    std::vector<short> src(64 * 6);
    // The values run across the whole short range, so the filters see both large and negative
    // samples.
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<short>((i * 7919) % 65536 - 32768);
    std::vector<short> dst(src.size());
    std::vector<int> src32(src.size());
    // The same samples moved into the upper 16 bits for the 32-bit path; -32768 * 65536 still fits
    // in an int.
    for (std::size_t i = 0; i < src.size(); ++i)
        src32[i] = src[i] * 65536;
    std::vector<int> dst32(src.size());
    MeasureInfo info;
    // 64 samples by 6 traces matches the 384 values in each buffer.
    info.samples = 64;
    info.traces = 6;
    info.samplingFrequency = 1000.0;
    ForEachDamagedCopy(text, [&](const std::string& damaged) {
        const std::string path = testsupport::WriteFile(dir + "/list.fdf", damaged);
        CFilterList list;
        // The filters only run when the damaged definition loaded.
        if (list.Load(path.c_str())) {
            EXPECT_TRUE(list.Apply(src.data(), dst.data(), &info));
            EXPECT_TRUE(list.Apply32(src32.data(), dst32.data(), &info));
        }
    });
}

TEST(MalformedInput, ProjectFiles)
{
    const std::string dir = testsupport::ScratchDir();
    projectfixtures::WriteProfile(dir, "LINE01");
    projectfixtures::WriteProfile(dir, "LINE02");
    // A baseline project with two profiles, each given a length, an angle and a distance to the
    // base line.
    const std::string baseline = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000        \r\n"
                                 "START_Y: 0.000        \r\nSTOP_X:10.000       \r\nSTOP_Y:0.000        \r\n"
                                 "NUMBER_OF_PROFILES:2\r\nLINE01\r\nX_LENGTH:0.000        \r\n"
                                 "X_ANGLE:90.000       \r\nX_DIST2BASE:2.500        \r\nLINE02\r\n"
                                 "X_LENGTH:1.000        \r\nX_ANGLE:270.000      \r\nX_DIST2BASE:5.000        \r\n";
    // A project that lists its two profiles by name only.
    const std::string gps = "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nLINE01\r\nLINE02\r\n";
    for (const std::string& text : {baseline, gps}) {
        ForEachDamagedCopy(text, [&](const std::string& damaged) {
            const std::string path = testsupport::WriteFile(dir + "/SITE.QVX", damaged);
            AppSettings settings;
            KQuarvisProject project(settings);
            // Read whole, every profile is there with its samples; refused, the read
            // stopped at its first failure and said so once at most. The model shows
            // nothing itself: what it has to say goes to the reporter it was given.
            testsupport::RecordingReporter report;
            if (project.Read(path, report)) {
                EXPECT_TRUE(report.entries.empty());
                for (const auto& set : project.m_sets)
                    for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
                        for (const auto& profile : row)
                            EXPECT_TRUE(profile && profile->IsLoaded());
            } else {
                EXPECT_LE(report.entries.size(), 1u);
            }
            // Whatever the outcome, no message box may have been raised.
            EXPECT_TRUE(testsupport::Boxes().empty());
            KProjectHeader header;
            // The result is not checked; loading the damaged header only has to finish.
            header.Load(path.c_str());
        });
    }
}

}  // namespace

namespace {

// A folder, a FIFO or a device named like a survey file is refused at once: opening a
// FIFO would block and a device may never end.
TEST(MalformedInput, FilesThatAreNotFilesAreRefused)
{
    const std::string dir = testsupport::ScratchDir();
    // Every name gets all five extensions: FIFO as a named pipe, FOLDER as a directory, and ZERO
    // as a symlink to /dev/zero, which never ends.
    for (const char* name : {"FIFO", "FOLDER", "ZERO"}) {
        for (const char* ext : {".mrk", ".cor", ".qvx", ".fdf", ".rad"}) {
            const std::string path = dir + "/" + name + ext;
            if (std::string(name) == "FIFO")
                ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
            else if (std::string(name) == "FOLDER")
                ASSERT_TRUE(std::filesystem::create_directory(path));
            else
                ASSERT_EQ(0, ::symlink("/dev/zero", path.c_str()));
        }
        SCOPED_TRACE(name);
        const std::string base = dir + "/" + name;
        KMarkerList markers;
        EXPECT_FALSE(markers.Load(base));
        AppSettings settings;
        KGPSProfile gps(settings);
        EXPECT_FALSE(gps.ReadCoordinates(base));
        KProjectHeader header((base + ".qvx").c_str());
        // A refused project header reports version 0.
        EXPECT_EQ(0, header.GetVersion());
        KQuarvisProject project(settings);
        EXPECT_FALSE(project.Read(base + ".qvx", platform::MessageBoxReporter()));
        CFilterList list;
        EXPECT_FALSE(list.Load((base + ".fdf").c_str()));
        KHeaderInfo info;
        EXPECT_FALSE(info.Read(base));
        MeasureInfo measure;
        // MeasureInfoLoad returns 0 when it refuses the file.
        EXPECT_EQ(0, MeasureInfoLoad(&measure, (base + ".rad").c_str()));
    }
}

// A file far larger than any project header is refused before its lines are held.
TEST(MalformedInput, HugeFileIsNoProjectHeader)
{
    const std::string path = testsupport::ScratchDir() + "/BIG.QVX";
    // A valid first line followed by 8 MiB of newlines.
    testsupport::WriteFile(path, "VERSION:1\r\n" + std::string(8 * 1024 * 1024, '\n'));
    KKeyValueFile file;
    EXPECT_FALSE(file.Load(path));
    KProjectHeader header(path.c_str());
    EXPECT_EQ(0, header.GetVersion());
}

}  // namespace
