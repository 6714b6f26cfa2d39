// Key/value text files: any bytes load into entries, and the entries saved and loaded
// again are the same keys and values (comment and blank lines are not kept, and a
// "key:value" line comes back as "key : value").

#include "fuzzsupport.h"

#include "model/keyvaluefile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    KKeyValueFile file;
    if (!file.Load(fuzzsupport::WriteFile("file.txt", text)))
        return 0;
    FUZZ_CHECK(file.GetError().message.empty());
    const auto& entries = file.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(entries[i].index == static_cast<int>(i));
        FUZZ_CHECK(!entries[i].rawLine.empty());
        FUZZ_CHECK(entries[i].hasValue || (entries[i].key.empty() && entries[i].value.empty()));
    }
    // Walking the entries with Find and Next visits each once.
    std::size_t walked = 0;
    for (const KKeyValueEntry* e = file.First(); e; e = file.Next(e))
        ++walked;
    FUZZ_CHECK(walked == entries.size());
    if (!entries.empty())
        FUZZ_CHECK(file.Find(entries.back().key) != nullptr);

    const std::string saved = fuzzsupport::ScratchDir() + "/saved.txt";
    FUZZ_CHECK(file.Save(saved.c_str()));
    KKeyValueFile again;
    FUZZ_CHECK(again.Load(saved));
    FUZZ_CHECK(again.Entries().size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KKeyValueEntry& a = entries[i];
        const KKeyValueEntry& b = again.Entries()[i];
        FUZZ_CHECK(a.hasValue == b.hasValue);
        FUZZ_CHECK(a.key == b.key);
        FUZZ_CHECK(a.value == b.value);
        if (!a.hasValue)
            FUZZ_CHECK(a.rawLine == b.rawLine);
    }
    return 0;
}
