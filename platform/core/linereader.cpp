#include "linereader.h"

namespace platform {

LineStatus ReadLine(std::istream& in, std::string& line, std::size_t maxChars)
{
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf || !in.good()) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return LineStatus::End;
    }
    using Traits = std::istream::traits_type;
    bool any = false;
    bool tooLong = false;
    // The buffer is read directly, which bypasses the stream's own guard: a read error
    // (a pulled stick, a dropped share) throws from it and must end the read instead.
    try {
        for (;;) {
            const auto c = buf->sbumpc();
            if (Traits::eq_int_type(c, Traits::eof())) {
                in.setstate(std::ios::eofbit);
                if (!any) {
                    in.setstate(std::ios::failbit);
                    return LineStatus::End;
                }
                break;
            }
            any = true;
            const char ch = Traits::to_char_type(c);
            if (ch == '\n')
                break;
            // One character beyond the limit is kept: it may be the CR of a CR LF.
            if (line.size() <= maxChars)
                line += ch;
            else
                tooLong = true;
        }
    } catch (...) {
        line.clear();
        in.setstate(std::ios::badbit);
        return LineStatus::End;
    }
    if (!line.empty() && line.back() == '\r' && !tooLong)
        line.pop_back();
    if (line.size() > maxChars) {
        tooLong = true;
        line.resize(maxChars);
    }
    return tooLong ? LineStatus::TooLong : LineStatus::Ok;
}

}  // namespace platform
