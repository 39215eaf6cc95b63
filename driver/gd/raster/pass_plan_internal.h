// The pass planner's own helpers, shared by its files (pass_plan.cpp, pass_state.cpp,
// pass_nozzles.cpp, pass_queries.cpp): group look-ups and the walk over a group's passes.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "driver/gd/raster/int_math.h"
#include "driver/gd/raster/pass_plan.h"

namespace kv::raster::planner {

// Remainder with the sign of the dividend, as the planner's arithmetic is defined.
inline int32_t CMod(int32_t a, int32_t n) { return n == 0 ? 0 : a % n; }

inline bool IsKind(const IracPassGroup& g, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (g.kind == k) return true;
    return false;
}

inline IracPassGroup* LastOfKind(IracPassPlan& plan, int kind) {
    IracPassGroup* found = nullptr;
    for (auto& g : plan.groups)
        if (g.kind == kind) found = &g;
    return found;
}

inline const IracPassGroup* FirstOfKind(const IracPassGroup* groups, int32_t count, int kind) {
    for (int32_t i = 0; i < count; ++i)
        if (groups[i].kind == kind) return &groups[i];
    return nullptr;
}

inline const IracPassTemplate* TemplateOfType(const IracModeSummary& s, int type) {
    if (type < 0 || type > 3) return nullptr;
    const int16_t idx = s.templateIndex[type];
    if (idx < 0 || idx >= s.templates.size()) return nullptr;
    return &s.templates[idx];
}

// Walks a group's passes from pass 0: c is the top line, p the pass number.
struct GroupWalk {
    const IracPassGroup& g;
    int32_t p = 0;
    int64_t c = 0;
    explicit GroupWalk(const IracPassGroup& group) : g(group), c(group.firstLine) {}
    void Next() {
        c += g.feeds[PosMod(static_cast<int64_t>(g.passPhase) + p, g.passCount)];
        ++p;
    }
    // Skips whole cycles, then passes, until the line exceeds `line`.
    void SkipTo(int64_t line) {
        if (c > line) return;
        if (g.cycleFeed > 0) {
            const int64_t cycles = (line - c) / g.cycleFeed;
            p += static_cast<int32_t>(cycles * g.passCount);
            c += cycles * g.cycleFeed;
        }
        int guard = 0;
        while (c <= line && guard++ < 1 << 20) Next();
    }
    int32_t cp() const { return PosMod(static_cast<int64_t>(g.passPhase) + p, g.passCount); }
};

constexpr int kWalkLimit = 1 << 22;
// Page lengths and group lines the planner places, far beyond any page, so that its sums of a
// few of them and of 16-bit feeds and offsets stay within 32 bits.
constexpr int32_t kLineLimit = 1 << 28;

}  // namespace kv::raster::planner
