// The query objects: the keyword order, versions and namespaces, and the option vocabulary.
#include <gtest/gtest.h>

#include <set>

#include "driver/ui/ticket/PtNamespaces.h"
#include "driver/ui/ticket/QYInkQuery.h"
#include "driver/ui/ticket/tests/TicketText.h"

namespace kv::ticket {
namespace {

using test::Narrow;

TEST(QueryPrintTicketTest, KeywordOrderVersionsAndNamespaces) {
    CQYInkQueryPrintTicket q;
    // The index depends on name and namespace together. The same local name under the private URI,
    // or a null name, gives -1.
    EXPECT_EQ(q.GetKeywordIndex(u"PageMediaSize", kNsKeywords), 7);
    EXPECT_EQ(q.GetKeywordIndex(u"PageMediaSize", kNsPrivate), -1);
    EXPECT_EQ(q.GetKeywordIndex(nullptr, kNsKeywords), -1);
    EXPECT_EQ(q.GetKeywordIndex(u"PageDevmodeSnapshot", kNsPrivate), 1);
    PTKeywordName n;
    // Keyword numbers run from 1 to 21, so both 0 and 22 are refused.
    EXPECT_EQ(q.GetKeywordName(0, n), kPtFail);
    EXPECT_EQ(q.GetKeywordName(22, n), kPtFail);
    ASSERT_EQ(q.GetKeywordName(21, n), kPtOk);
    EXPECT_EQ(n, (PTKeywordName{u"PageImageableSize", kNsKeywords}));
    // The stale entry must be gone afterwards: a list that was only appended to would hold 22
    // names.
    std::vector<PTKeywordName> all{{u"stale", u""}};
    ASSERT_EQ(q.GetSupportedKeywords(&all), kPtOk);
    ASSERT_EQ(all.size(), 21u);
    // The vector counts from 0 and the keyword numbers from 1, so element 16 is keyword 17.
    EXPECT_EQ(all[16], (PTKeywordName{u"JobBPECalibrationDue", kNsBpe}));
    EXPECT_EQ(q.GetSupportedKeywords(nullptr), kPtFail);
    EXPECT_EQ(q.GetVersionCount(), 1);
    EXPECT_EQ(q.GetVersion(0), 1);
    // Versions and private namespaces, unlike keywords, are counted from 0. Past the end they give
    // -1 and a null pointer.
    EXPECT_EQ(q.GetVersion(1), -1);
    EXPECT_EQ(q.GetPrivateNamespaceCount(), 2);
    EXPECT_EQ(Narrow(q.GetPrivateNamespace(0)), Narrow(kNsPrivate));
    EXPECT_EQ(Narrow(q.GetPrivateNamespace(1)), Narrow(kNsBpe));
    EXPECT_EQ(q.GetPrivateNamespace(2), nullptr);
    EXPECT_EQ(Narrow(q.GetDeviceNamespace()), Narrow(kNsPrivate));
}

TEST(QueryMatchingTest, TablesTranslateBothWays) {
    CQYInkQueryMatching m;
    PTKeywordName n;
    std::int32_t v = -5;
    ASSERT_EQ(m.BorderlessToName(1, &n), kPtOk);
    EXPECT_EQ(n, (PTKeywordName{u"Borderless", kNsKeywords}));
    // Two names can stand for one value: Level1 reads as 1, but 1 is written as Borderless.
    ASSERT_EQ(m.BorderlessFromName({u"Level1", kNsPrivate}, &v), kPtOk);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(m.NUpFromName({u"", u""}, &v), kPtOk);
    EXPECT_EQ(v, 1);
    // Both directions succeed but do not mirror each other: 2 gives the empty name, and the empty
    // name reads back as 1.
    ASSERT_EQ(m.NUpToName(2, &n), kPtOk);
    EXPECT_EQ(n, (PTKeywordName{u"", u""}));
    // The namespace is part of the key, so a standard paper name under the private URI is not
    // found.
    EXPECT_EQ(m.MediaSizeFromName({u"ISOA4", kNsPrivate}, &v), kPtFail);
    ASSERT_EQ(m.MediaSizeFromName({u"ISOA4", kNsKeywords}, &v), kPtOk);
    EXPECT_EQ(v, 9);
    // A value without a row is a failure, and the same goes for a null output even when the value
    // is known, as with colour 3 below.
    EXPECT_EQ(m.DuplexToName(0, &n), kPtFail);
    ASSERT_EQ(m.InputBinToName(731, &n), kPtOk);
    EXPECT_EQ(n, (PTKeywordName{u"BinOEM32", kNsPrivate}));
    ASSERT_EQ(m.MediaSizeToName(379, &n), kPtOk);
    EXPECT_EQ(Narrow(n.localName), "LongPaper420x1117");
    ASSERT_EQ(m.MediaSizeToName(378, &n), kPtOk);
    EXPECT_EQ(Narrow(n.localName), "LongPaper420x1100");
    ASSERT_EQ(m.MediaSizeToName(470, &n), kPtOk);
    EXPECT_EQ(Narrow(n.localName), "LongPaper17x44");
    ASSERT_EQ(m.MediaTypeToName(750, &n), kPtOk);
    EXPECT_EQ(Narrow(n.localName), "MediaOEM51");
    // 258 lies in the 257 to 395 range that the private media rows use, yet it belongs to a
    // standard keyword.
    ASSERT_EQ(m.MediaTypeToName(258, &n), kPtOk);
    EXPECT_EQ(n, (PTKeywordName{u"Photographic", kNsKeywords}));
    ASSERT_EQ(m.OutputColorToName(3, &n), kPtOk);
    EXPECT_EQ(n, (PTKeywordName{u"AdvancedBlackAndWhite", kNsPrivate}));
    EXPECT_EQ(m.OutputColorToName(3, nullptr), kPtFail);
    EXPECT_EQ(m.SelectionTypeToName(2, &n), kPtOk);
    EXPECT_EQ(Narrow(n.localName), "PickMany");
    EXPECT_EQ(m.ConstraintToName(4, &n), kPtOk);
    EXPECT_EQ(Narrow(n.localName), "DeviceSettings");
}

TEST(QueryMatchingTest, TableSizesAndPrivateMediaRows) {
    EXPECT_EQ(CQYInkQueryMatching::InputBinTable().count, 95u);
    EXPECT_EQ(CQYInkQueryMatching::MediaSizeTable().count, 286u);
    const PtOptionTable& media = CQYInkQueryMatching::MediaTypeTable();
    // The loops below rely on this layout: rows 0 to 12 are the keyword rows, rows 13 to 120 the
    // 108 private ones, and 51 more follow. Inserting a row near the front shifts these bounds.
    ASSERT_EQ(media.count, 172u);
    std::set<std::int32_t> keywordValues;
    for (std::size_t i = 0; i < 13; ++i) keywordValues.insert(media.rows[i].value);
    std::set<std::u16string> names;
    for (std::size_t i = 13; i < 13 + 108; ++i) {
        const PtOptionRow& r = media.rows[i];
        EXPECT_GE(r.value, 257);
        EXPECT_LE(r.value, 395);
        // A private row that reused a keyword row's value would give that value two names, and a
        // lookup by value returns only one.
        EXPECT_EQ(keywordValues.count(r.value), 0u) << r.value;
        EXPECT_EQ(Narrow(r.namespaceUri), Narrow(kNsPrivate));
        names.insert(r.localName);
    }
    // The set drops duplicates, so a size of 108 proves that the private names are distinct.
    EXPECT_EQ(names.size(), 108u);
    // Every option name of every table reads back to the value that names it first.
    for (const PtOptionTable* t : {&CQYInkQueryMatching::InputBinTable(), &CQYInkQueryMatching::MediaSizeTable(),
                                   &media, &CQYInkQueryMatching::OutputQualityTable()}) {
        // Each value is turned into a name and back. This fails if two different values share a
        // name, as 1 and 2 do for NUp, which is not among the tables listed here.
        for (std::size_t i = 0; i < t->count; ++i) {
            PTKeywordName n;
            ASSERT_EQ(CQYInkQueryMatching::FindNameByValue(*t, t->rows[i].value, &n), kPtOk);
            std::int32_t back = 0;
            ASSERT_EQ(CQYInkQueryMatching::FindValueByName(*t, &n, &back), kPtOk);
            EXPECT_EQ(back, t->rows[i].value) << Narrow(n.localName);
        }
    }
}

}  // namespace
}  // namespace kv::ticket
