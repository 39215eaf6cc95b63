/*
 * Answers name and value questions for the print-ticket code from tables fixed at build time.
 * Keywords are known by a 1-based position in one ordered array, while each option keyword has its
 * own array of value, local name and namespace rows. Translation in both directions is a linear
 * scan through FindNameByValue or FindValueByName, and the first matching row wins, so row order
 * matters wherever a value or name repeats. The per-keyword methods are stamped out by one macro
 * that ties a keyword to its array. Nothing here changes at run time and no order of calls is
 * needed.
 */
#include "driver/ui/ticket/QYInkQuery.h"

#include <iterator>
#include <string>

#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

namespace {

constexpr const char16_t* K = kNsKeywords;
constexpr const char16_t* P = kNsPrivate;
constexpr const char16_t* B = kNsBpe;
constexpr const char16_t* E = u"";

// The strings are literals or namespace constants, so rows own nothing and their pointers can be
// handed out freely.
struct KeywordRow {
    const char16_t* localName;
    const char16_t* namespaceUri;
};

// The keyword order.
constexpr KeywordRow kKeywords[kSupportedKeywordCount] = {
    {u"PageDevmodeSnapshot", P},
    {u"PageInputBin", K},
    {u"PageBorderless", K},
    {u"PageOutputColor", K},
    {u"PageMediaType", K},
    {u"PageOutputQuality", K},
    {u"PageMediaSize", K},
    {u"PageOrientation", K},
    {u"JobDuplexAllDocumentsContiguously", K},
    {u"PageColorManagement", K},
    {u"PageICMRenderingIntent", K},
    {u"DocumentCollate", K},
    {u"PageFixRedEye", P},
    {u"JobNUpAllDocumentsContiguously", K},
    {u"JobBindAllDocuments", K},
    {u"PageDestinationColorProfile", K},
    {u"JobBPECalibrationDue", B},
    {u"JobBPELastCalibration", B},
    {u"JobAPPrinterUtilityPath", B},
    {u"JobCopiesAllDocuments", K},
    {u"PageImageableSize", K},
};

// The length must stay equal to GetPrivateNamespaceCount() in the header, which is the bound
// GetPrivateNamespace checks before indexing this array.
constexpr const char16_t* kPrivateNamespaces[] = {kNsPrivate, kNsBpe};

// The two markers turn each table in the include into a const PtOptionRow array, the same shape as
// the arrays written out below, so Table() can deduce its length.
#define KV_PT_TABLE_BEGIN(name) const PtOptionRow name[] = {
#define KV_PT_TABLE_END(name) };
#include "driver/ui/ticket/OptionTables.inc"
#undef KV_PT_TABLE_BEGIN
#undef KV_PT_TABLE_END

const PtOptionRow kSelectionTypeRows[] = {{1, u"PickOne", K}, {2, u"PickMany", K}};
const PtOptionRow kConstraintRows[] = {
    {1, u"None", K}, {2, u"PrintTicketSettings", K}, {3, u"AdminSettings", K}, {4, u"DeviceSettings", K}};
const PtOptionRow kOrientationRows[] = {
    {1, u"Portrait", K}, {2, u"Landscape", K}, {3, u"ReversePortrait", K}, {4, u"ReverseLandscape", K}};
const PtOptionRow kCollateRows[] = {{1, u"Collated", K}, {0, u"Uncollated", K}};
const PtOptionRow kOutputColorRows[] = {{1, u"Monochrome", K}, {2, u"Color", K}, {3, u"AdvancedBlackAndWhite", P}};
const PtOptionRow kColorManagementRows[] = {{1, u"None", K}, {4, u"Device", K}, {3, u"Driver", K}, {2, u"System", K}};
const PtOptionRow kRenderingIntentRows[] = {
    {4, u"AbsoluteColorimetric", K}, {3, u"RelativeColorimetric", K}, {2, u"Photographs", K}, {1, u"BusinessGraphics", K}};
// Value 1 stands in two rows. Both Borderless and Level1 read as 1, but 1 is written back as
// Borderless because that row comes first; swapping the rows would change the name written.
const PtOptionRow kBorderlessRows[] = {{1, u"Borderless", K}, {2, u"None", K}, {0, u"Level0", P}, {1, u"Level1", P}};
const PtOptionRow kOutputQualityRows[] = {
    {0, u"Level0", P}, {1, u"Level1", P}, {2, u"Level2", P}, {3, u"Level3", P}, {4, u"Level4", P},   {5, u"Level5", P},
    {6, u"Level6", P}, {7, u"Level7", P}, {8, u"Level8", P}, {9, u"Level9", P}, {999, u"AdvancedSetting", P}};
const PtOptionRow kDuplexRows[] = {{1, u"OneSided", K}, {3, u"TwoSidedShortEdge", K}, {2, u"TwoSidedLongEdge", K}};
// The rows for 1, 2 and 4 share one name, so a lookup by value tells them apart but a lookup by
// that name gives 1, the first of them. The values from 101 up each have a name of their own and
// translate both ways.
const PtOptionRow kNUpRows[] = {{1, E, E},
                                {2, E, E},
                                {4, E, E},
                                {101, u"RightBottom", K},
                                {102, u"BottomRight", K},
                                {103, u"LeftBottom", K},
                                {104, u"BottomLeft", K}};
const PtOptionRow kBindingRows[] = {{0, u"BindLeft", K}, {1, u"BindRight", K}, {2, u"BindTop", K}, {3, u"Booklet", K}};
const PtOptionRow kDestinationColorProfileRows[] = {{0, u"DriverConfiguration", K}, {1, u"Application", K}};
const PtOptionRow kFixRedEyeRows[] = {{0, u"Off", K}, {1, u"On", K}};

// KV_MEDIA_OEM(n) makes the value 699 + n and pastes n into the name: 1 gives 700 with MediaOEM1,
// and 51 gives 750 with MediaOEM51. A fixed row added with a value from 700 to 750 would hide the
// OEM name of that value, since it is found first.
const PtOptionRow kMediaTypeRows[] = {
    {1, u"Plain", K},
    {2, u"Transparency", K},
    {258, u"Photographic", K},
    {259, u"PhotographicFilm", K},
    {261, u"BackPrintFilm", K},
    {266, u"TShirtTransfer", K},
    {267, u"PhotographicMatte", K},
    {268, u"PhotographicSemiGloss", K},
    {272, u"PhotographicHighGloss", K},
    {273, u"PhotographicGlossy", K},
    {274, u"Archival", K},
    {275, u"PhotographicSatin", K},
    {353, u"EnvelopePlain", K},
#include "MediaProductRows.inc"
#define KV_MEDIA_OEM(n) {699 + n, u"MediaOEM" #n, P}
    KV_MEDIA_OEM(1),  KV_MEDIA_OEM(2),  KV_MEDIA_OEM(3),  KV_MEDIA_OEM(4),  KV_MEDIA_OEM(5),  KV_MEDIA_OEM(6),
    KV_MEDIA_OEM(7),  KV_MEDIA_OEM(8),  KV_MEDIA_OEM(9),  KV_MEDIA_OEM(10), KV_MEDIA_OEM(11), KV_MEDIA_OEM(12),
    KV_MEDIA_OEM(13), KV_MEDIA_OEM(14), KV_MEDIA_OEM(15), KV_MEDIA_OEM(16), KV_MEDIA_OEM(17), KV_MEDIA_OEM(18),
    KV_MEDIA_OEM(19), KV_MEDIA_OEM(20), KV_MEDIA_OEM(21), KV_MEDIA_OEM(22), KV_MEDIA_OEM(23), KV_MEDIA_OEM(24),
    KV_MEDIA_OEM(25), KV_MEDIA_OEM(26), KV_MEDIA_OEM(27), KV_MEDIA_OEM(28), KV_MEDIA_OEM(29), KV_MEDIA_OEM(30),
    KV_MEDIA_OEM(31), KV_MEDIA_OEM(32), KV_MEDIA_OEM(33), KV_MEDIA_OEM(34), KV_MEDIA_OEM(35), KV_MEDIA_OEM(36),
    KV_MEDIA_OEM(37), KV_MEDIA_OEM(38), KV_MEDIA_OEM(39), KV_MEDIA_OEM(40), KV_MEDIA_OEM(41), KV_MEDIA_OEM(42),
    KV_MEDIA_OEM(43), KV_MEDIA_OEM(44), KV_MEDIA_OEM(45), KV_MEDIA_OEM(46), KV_MEDIA_OEM(47), KV_MEDIA_OEM(48),
    KV_MEDIA_OEM(49), KV_MEDIA_OEM(50), KV_MEDIA_OEM(51),
#undef KV_MEDIA_OEM
};

// Deduces the row count from the array type, so a row can be added without keeping a count in
// step. The result points at the array and copies nothing, which is why it must be given arrays
// that live as long as the program.
template <std::size_t N>
constexpr PtOptionTable Table(const PtOptionRow (&rows)[N]) {
    return {rows, N};
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int CQYInkQueryPrintTicket::GetKeywordIndex(const char16_t* localName, const char16_t* namespaceUri) const {
    // Both strings must match by content, so a known local name in the wrong namespace is unknown.
    // The result is the array index plus one: PageDevmodeSnapshot in the private namespace gives 1
    // and PageInputBin in the keywords namespace gives 2.
    if (!localName || !namespaceUri) return -1;
    for (int i = 0; i < kSupportedKeywordCount; ++i)
        if (std::u16string_view(kKeywords[i].localName) == localName &&
            std::u16string_view(kKeywords[i].namespaceUri) == namespaceUri)
            return i + 1;
    return -1;
}

PtHr CQYInkQueryPrintTicket::GetKeywordName(int position, PTKeywordName& nameOut) const {
    // Position 0 and the -1 of a failed GetKeywordIndex are refused here, so that result can be
    // passed straight in without reading outside the array.
    if (position < 1 || position > kSupportedKeywordCount) return kPtFail;
    nameOut = {kKeywords[position - 1].localName, kKeywords[position - 1].namespaceUri};
    return kPtOk;
}

PtHr CQYInkQueryPrintTicket::GetSupportedKeywords(std::vector<PTKeywordName>* list) const {
    if (!list) return kPtFail;
    // Earlier contents are dropped, so element i of the list is the keyword at position i + 1.
    list->clear();
    for (const KeywordRow& k : kKeywords) list->push_back({k.localName, k.namespaceUri});
    return kPtOk;
}

const char16_t* CQYInkQueryPrintTicket::GetPrivateNamespace(int index) const {
    // An index outside the range, negative ones included, gives null instead of a string.
    return index >= 0 && index < GetPrivateNamespaceCount() ? kPrivateNamespaces[index] : nullptr;
}

const char16_t* CQYInkQueryPrintTicket::GetDeviceNamespace() const { return kNsPrivate; }

// ---------------------------------------------------------------------------------------------

PtHr CQYInkQueryMatching::FindNameByValue(const PtOptionTable& table, std::int32_t value, PTKeywordName* nameOut) {
    // On failure the output keeps its old contents, so callers must test the result before using
    // the name.
    if (!nameOut) return kPtFail;
    for (std::size_t i = 0; i < table.count; ++i)
        if (table.rows[i].value == value) {
            *nameOut = {table.rows[i].localName, table.rows[i].namespaceUri};
            return kPtOk;
        }
    return kPtFail;
}

PtHr CQYInkQueryMatching::FindValueByName(const PtOptionTable& table, const PTKeywordName* name,
                                          std::int32_t* valueOut) {
    // Local name and namespace must both match, because the same local name may be used in more
    // than one namespace. The output is left untouched when no row fits.
    if (!name || !valueOut) return kPtFail;
    for (std::size_t i = 0; i < table.count; ++i)
        if (name->localName == table.rows[i].localName && name->namespaceUri == table.rows[i].namespaceUri) {
            *valueOut = table.rows[i].value;
            return kPtOk;
        }
    return kPtFail;
}

PtHr CQYInkQueryMatching::SelectionTypeToName(std::int32_t value, PTKeywordName* nameOut) const {
    // The temporary table lives until the call returns, which is long enough because the scan
    // keeps no reference to it.
    return FindNameByValue(Table(kSelectionTypeRows), value, nameOut);
}
PtHr CQYInkQueryMatching::ConstraintToName(std::int32_t value, PTKeywordName* nameOut) const {
    return FindNameByValue(Table(kConstraintRows), value, nameOut);
}

// For each keyword this defines the shared table and the two translations over it. The table is a
// function-local static, so the reference returned by the Table method stays valid after the call,
// and both directions read the same rows and cannot drift apart.
#define KV_PT_MATCHING_PAIR(Keyword, rows)                                                              \
    const PtOptionTable& CQYInkQueryMatching::Keyword##Table() {                                        \
        static const PtOptionTable t = Table(rows);                                                     \
        return t;                                                                                       \
    }                                                                                                   \
    PtHr CQYInkQueryMatching::Keyword##ToName(std::int32_t value, PTKeywordName* nameOut) const {       \
        return FindNameByValue(Keyword##Table(), value, nameOut);                                       \
    }                                                                                                   \
    PtHr CQYInkQueryMatching::Keyword##FromName(const PTKeywordName& name, std::int32_t* valueOut) const { \
        return FindValueByName(Keyword##Table(), &name, valueOut);                                      \
    }
// This list must name the same keywords as the one in the class declaration: a keyword missing
// here leaves its three methods declared but undefined, and one missing there does not compile.
KV_PT_MATCHING_PAIR(Orientation, kOrientationRows)
KV_PT_MATCHING_PAIR(InputBin, kInputBinRows)
KV_PT_MATCHING_PAIR(MediaType, kMediaTypeRows)
KV_PT_MATCHING_PAIR(MediaSize, kMediaSizeRows)
KV_PT_MATCHING_PAIR(Collate, kCollateRows)
KV_PT_MATCHING_PAIR(OutputColor, kOutputColorRows)
KV_PT_MATCHING_PAIR(ColorManagement, kColorManagementRows)
KV_PT_MATCHING_PAIR(RenderingIntent, kRenderingIntentRows)
KV_PT_MATCHING_PAIR(Borderless, kBorderlessRows)
KV_PT_MATCHING_PAIR(OutputQuality, kOutputQualityRows)
KV_PT_MATCHING_PAIR(Duplex, kDuplexRows)
KV_PT_MATCHING_PAIR(NUp, kNUpRows)
KV_PT_MATCHING_PAIR(Binding, kBindingRows)
KV_PT_MATCHING_PAIR(DestinationColorProfile, kDestinationColorProfileRows)
KV_PT_MATCHING_PAIR(FixRedEye, kFixRedEyeRows)
#undef KV_PT_MATCHING_PAIR

}  // namespace kv::ticket
