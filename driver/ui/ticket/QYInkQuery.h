// The two stateless query objects of the print-ticket provider:
// CQYInkQueryPrintTicket lists the supported keywords in the keyword order every pass follows,
// the schema versions and the private namespaces; CQYInkQueryMatching translates the driver's
// option values to Print Schema option names and back, one fixed table per keyword.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/ui/ticket/PTKeywordName.h"
#include "driver/ui/ticket/PtResult.h"

namespace kv::ticket {

inline constexpr int kSupportedKeywordCount = 21;

class IOemQueryPrintTicket {
public:
    virtual ~IOemQueryPrintTicket() = default;
};

class CQYInkQueryPrintTicket : public IOemQueryPrintTicket {
public:
    // 1-based position in the keyword order; -1 for a null string or an unknown keyword.
    int GetKeywordIndex(const char16_t* localName, const char16_t* namespaceUri) const;
    PtHr GetKeywordName(int position, PTKeywordName& nameOut) const;
    PtHr GetSupportedKeywords(std::vector<PTKeywordName>* list) const;
    int GetVersionCount() const { return 1; }
    int GetVersion(int index) const { return index == 0 ? 1 : -1; }
    int GetCurrentVersion() const { return GetVersion(0); }
    int GetPrivateNamespaceCount() const { return 2; }
    const char16_t* GetPrivateNamespace(int index) const;
    const char16_t* GetDeviceNamespace() const;
};

// One row of an option table.
struct PtOptionRow {
    std::int32_t value;
    const char16_t* localName;
    const char16_t* namespaceUri;
};

struct PtOptionTable {
    const PtOptionRow* rows;
    std::size_t count;
};

class IOemQueryMatching {
public:
    virtual ~IOemQueryMatching() = default;
};

class CQYInkQueryMatching : public IOemQueryMatching {
public:
    static PtHr FindNameByValue(const PtOptionTable& table, std::int32_t value, PTKeywordName* nameOut);
    static PtHr FindValueByName(const PtOptionTable& table, const PTKeywordName* name, std::int32_t* valueOut);

#define KV_PT_MATCHING_PAIR(Keyword)                                                   \
    PtHr Keyword##ToName(std::int32_t value, PTKeywordName* nameOut) const;            \
    PtHr Keyword##FromName(const PTKeywordName& name, std::int32_t* valueOut) const;   \
    static const PtOptionTable& Keyword##Table();
    PtHr SelectionTypeToName(std::int32_t value, PTKeywordName* nameOut) const;
    PtHr ConstraintToName(std::int32_t value, PTKeywordName* nameOut) const;
    KV_PT_MATCHING_PAIR(Orientation)
    KV_PT_MATCHING_PAIR(InputBin)
    KV_PT_MATCHING_PAIR(MediaType)
    KV_PT_MATCHING_PAIR(MediaSize)
    KV_PT_MATCHING_PAIR(Collate)
    KV_PT_MATCHING_PAIR(OutputColor)
    KV_PT_MATCHING_PAIR(ColorManagement)
    KV_PT_MATCHING_PAIR(RenderingIntent)
    KV_PT_MATCHING_PAIR(Borderless)
    KV_PT_MATCHING_PAIR(OutputQuality)
    KV_PT_MATCHING_PAIR(Duplex)
    KV_PT_MATCHING_PAIR(NUp)
    KV_PT_MATCHING_PAIR(Binding)
    KV_PT_MATCHING_PAIR(DestinationColorProfile)
    KV_PT_MATCHING_PAIR(FixRedEye)
#undef KV_PT_MATCHING_PAIR
};

}  // namespace kv::ticket
