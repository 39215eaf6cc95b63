// A picture the sheet passes draw on every band of a page (the stamp, the date stamp), kept from
// band to band and page to page: its image record in a block and a store of its own, the record's
// object made and prepared once, when the picture is built, and drawn whole (not cut to the band)
// on every band after. A band after the first allocates nothing for it. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "driver/gd/jobcontrol/RecordObjects.h"
#include "driver/gd/jobcontrol/RecordStore.h"

namespace kv::jobcontrol {

class JcKeptPicture {
public:
    JcKeptPicture() = default;
    ~JcKeptPicture();
    JcKeptPicture(const JcKeptPicture&) = delete;
    JcKeptPicture& operator=(const JcKeptPicture&) = delete;

    // Whether the picture was built from `key` (the bytes its record was made of: a stamp's
    // description and page, a date stamp's record) for `context` in the context's present state
    // (its job words, image transform, preview, and the scan that reads no parts).
    bool Holds(const JcRecordContext* context, const std::uint8_t* key, std::size_t keySize) const;
    // Takes the image record (`record`, `size` bytes) and makes its object over `context`, as a
    // whole picture (the job's banded flag off) outside the page's correction set: the object
    // lives longer than any one draw, so it never joins a set (which runs before a page's first
    // band and is gone with the page), and longer than the sheet's record heap, so it comes from
    // ordinary memory. Then prepares it. The prepare's result (1 or 0); 0 when no object is made.
    std::int32_t Build(JcRecordContext* context, const std::uint8_t* key, std::size_t keySize, const std::uint8_t* record,
                       std::size_t size);
    // Draws the built picture whole: 1 when it was prepared and drawn, 0 otherwise (also when
    // nothing is built).
    std::int32_t Draw(JcDrawEntries& out);
    // Forgets the picture (its memory stays for the next build).
    void Clear();

private:
    struct State {
        const JcRecordContext* context = nullptr;
        const JcJobWords* words = nullptr;
        const JcColorTransform* imageTransform = nullptr;
        bool preview = false, scan = false;
        bool operator==(const State& o) const
        {
            return context == o.context && words == o.words && imageTransform == o.imageTransform && preview == o.preview &&
                   scan == o.scan;
        }
    };
    static State StateOf(const JcRecordContext* context);

    std::vector<std::uint8_t> m_key;
    std::vector<std::uint8_t> m_block;   // an empty page header, then the record
    std::optional<CRecordStore> m_store;
    CRecordStore* m_slot = nullptr;
    std::unique_ptr<CRecord> m_image;
    JcRecordContext* m_context = nullptr;
    State m_state;
    std::int32_t m_prepared = 0;
    bool m_built = false;
};

}  // namespace kv::jobcontrol
