// A SegmentFiles over files held in memory, for the store's tests and fuzz target: names map to
// bytes; chosen calls fail; every view is a private copy in a preview (copy-on-write) or the
// file's own bytes otherwise, and open views are counted.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/RecordStore.h"

namespace kv::jobcontrol::testing {

class MemorySegmentFiles : public SegmentFiles {
public:
    std::map<std::u16string, std::vector<std::uint8_t>> files;
    std::set<std::u16string> failMapping;   // files whose mapping cannot be made
    int openViews = 0;
    int opened = 0;
    int closed = 0;

    bool Open(const std::u16string& path, RecordSegment* s, std::uint64_t* size) override
    {
        auto it = files.find(path);
        if (it == files.end()) return false;
        auto* f = new Handle{path, &it->second, {}, false};
        s->file = f;
        *size = it->second.size();
        ++opened;
        return true;
    }
    bool CreateMapping(RecordSegment* s, bool copyOnWrite) override
    {
        auto* f = static_cast<Handle*>(s->file);
        if (failMapping.count(f->path) || f->bytes->empty()) return false;
        f->copyOnWrite = copyOnWrite;
        s->mapping = f;
        return true;
    }
    std::uint8_t* MapView(RecordSegment* s, bool copyOnWrite) override
    {
        auto* f = static_cast<Handle*>(s->mapping);
        if (f == nullptr) return nullptr;
        if (copyOnWrite) {
            f->copy = *f->bytes;
            s->view = f->copy.data();
        } else {
            s->view = f->bytes->data();
        }
        ++openViews;
        return s->view;
    }
    void UnmapView(RecordSegment* s) override
    {
        if (s->view == nullptr) return;
        s->view = nullptr;
        --openViews;
    }
    void Close(RecordSegment* s) override
    {
        UnmapView(s);
        delete static_cast<Handle*>(s->file);
        s->file = s->mapping = nullptr;
        ++closed;
    }

private:
    struct Handle {
        std::u16string path;
        std::vector<std::uint8_t>* bytes;
        std::vector<std::uint8_t> copy;
        bool copyOnWrite;
    };
};

// A segment file: the 748-byte header naming `next`, then `data`.
inline std::vector<std::uint8_t> SegmentFile(const std::u16string& next, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> f(748);
    for (std::size_t i = 0; i < next.size() && i < 31; ++i) {
        f[32 + 2 * i] = static_cast<std::uint8_t>(next[i] & 0xFF);
        f[33 + 2 * i] = static_cast<std::uint8_t>(next[i] >> 8);
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

}  // namespace kv::jobcontrol::testing
