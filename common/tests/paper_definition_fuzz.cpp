// Fuzzes the property-list reader and the custom-media parser with paper-definition texts.
#include "common/ZULCustomMediaParser.h"
#include "common/ZULPListReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Touches every value of the tree through the accessors the parser uses.
void Walk(const IPListObject& value, int depth) {
    // Top-level values start at depth 0 and each container adds one, so the walk visits down to
    // depth 200 and skips what lies below, which bounds the recursion.
    if (depth > 200) return;
    if (const auto* dict = dynamic_cast<const CPListDictionary*>(&value)) {
        for (const auto& entry : *dict) {
            std::wstring text;
            uint32_t number = 0;
            const CPListDictionary* inner = nullptr;
            // All three getters run on each entry whatever its type, so type mismatches are
            // exercised as well as matches. Their results are ignored.
            CZULPListReader::GetPListString(*dict, entry.first, text);
            CZULPListReader::GetPListValue(*dict, entry.first, number);
            CZULPListReader::GetPListDictionary(*dict, entry.first, inner);
            Walk(*entry.second, depth + 1);
        }
    } else if (const auto* array = dynamic_cast<const CPListArray*>(&value)) {
        for (const auto& item : *array) Walk(*item, depth + 1);
    }
}

}  // namespace

// The same bytes go to both classes. The input has no terminating zero, so its size must go along
// with the pointer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    {
        CZULPListReader reader;
        if (reader.LoadText(text, size)) {
            CPListArray values;
            reader.ReadPList(values);
            for (const auto& v : values) Walk(*v, 0);
        }
    }
    CZULCustomMediaParser parser;
    // Zero means success here, while the reader's LoadText above returns true for it.
    if (parser.LoadText(text, size) == 0) {
        uint32_t count = parser.GetMediaCount();
        for (uint32_t i = 0; i < count && i < 8; ++i) {
            stCustomMediaSummary summary{};
            parser.GetMediaSummary(i, summary);
            stCustomMediaDefinition definition;
            if (parser.GetMediaDefinition(i, definition) == 0) {
                std::wstring name;
                // Names are looked up by the medium's number from its definition, not by the index
                // i.
                parser.GetMediaName(definition.nMediaNumber, 1033, name);
                parser.GetICCProfileName(definition.nMediaNumber, 2, name);
            }
        }
        CustomMediaDefinition all;
        parser.GetAllMediaDefinitions(all);
    }
    return 0;
}
