// The output-module block: the halftone engine, the raster module, the resource modules with the
// print-mode tables, and the rendering module's writer.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/ui/jobblocks/VeskParam.h"

namespace kv::jobblocks {
namespace {

constexpr const char kFn[] = "CVESKParam::bGetOUTMODSTRUCT";

void CopyBounded(char* buffer, const std::string& text) {
    const std::size_t n = std::min(text.size(), kAnsiPathBytes - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// The highest character the sixth file-name character may be raised to: the end of its class
// (digit, upper or lower case letter); 0 for any other character.
char ClassEnd(char c) {
    if (c >= '0' && c <= '9') return '9';
    if (c >= 'A' && c <= 'Z') return 'Z';
    if (c >= 'a' && c <= 'z') return 'z';
    return 0;
}

}  // namespace

OUTMODSTRUCT* CVESKParam::AllocOUTMODSTRUCT() {
    auto* block = static_cast<OUTMODSTRUCT*>(AllocBlock(sizeof(OUTMODSTRUCT)));
    if (!block) return nullptr;
    block->halftoneModule = static_cast<char*>(AllocBlock(kAnsiPathBytes));
    block->rasterModule = static_cast<char*>(AllocBlock(kAnsiPathBytes));
    if (error != kBuilderNoError) {
        ReleaseOUTMODSTRUCT(block);
        return nullptr;
    }
    return block;
}

int CVESKParam::ReleaseOUTMODSTRUCT(OUTMODSTRUCT* block) {
    if (!block) return 1;
    m_host.FreeBlock(const_cast<char*>(block->halftoneModule));
    m_host.FreeBlock(const_cast<char*>(block->rasterModule));
    m_host.FreeBlock(const_cast<char**>(block->resourceModules));
    m_host.FreeBlock(block);
    return 1;
}

bool CVESKParam::bGetOUTMODSTRUCT(OUTMODSTRUCT* block, const JobInputs& in) {
    if (!block) return false;
    const JobSettings& s = in.settings;
    const auto ansi = [&](std::wstring path) {
        if (path.size() > 259) path.resize(259);
        return m_host.ToAnsi(path);
    };
    if (block->halftoneModule) CopyBounded(const_cast<char*>(block->halftoneModule), ansi(s.halftoneModulePath));
    if (block->rasterModule) CopyBounded(const_cast<char*>(block->rasterModule), ansi(s.rasterModulePath));

    std::int32_t n = s.resourceModuleCount;
    block->resourceModules = nullptr;
    block->resourceCount = 0;
    if (n > 0) {
        const std::string first = ansi(s.resourceModulePath);
        if (n > 1) {
            // Entry i raises the sixth character of the file name by i; a name too short for that,
            // or a count that would carry the character past the end of its class, gives the first
            // entry only.
            const std::size_t slash = first.find_last_of("\\/:");
            const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
            const std::size_t dot = first.find_last_of('.');
            const std::size_t nameEnd = dot == std::string::npos || dot < nameStart ? first.size() : dot;
            const bool longEnough = nameEnd - nameStart >= 6;
            const char end = longEnough ? ClassEnd(first[nameStart + 5]) : 0;
            if (!longEnough || end == 0 || static_cast<std::int64_t>(first[nameStart + 5]) + (n - 1) > end) {
                char line[160];
                std::snprintf(line, sizeof line, "Resource modules: %d names do not derive from the first; only it is used.",
                              n);
                m_host.Log(1, kFn, line);
                n = 1;
            }
        }
        const std::size_t slot = sizeof(char*) + kAnsiPathBytes;
        auto* list = static_cast<char**>(AllocBlock(slot * static_cast<std::size_t>(n)));
        if (list) {
            char* buffers = reinterpret_cast<char*>(list + n);
            std::string name = first;
            const std::size_t slash = first.find_last_of("\\/:");
            const std::size_t sixth = (slash == std::string::npos ? 0 : slash + 1) + 5;
            for (std::int32_t i = 0; i < n; ++i) {
                list[i] = buffers + kAnsiPathBytes * static_cast<std::size_t>(i);
                if (i > 0) ++name[sixth];
                CopyBounded(list[i], name);
            }
            block->resourceModules = list;
            block->resourceCount = n;
        }
    }
    block->writer = in.job.writer;
    block->writerUser = in.job.writerUser;
    return true;
}

}  // namespace kv::jobblocks
