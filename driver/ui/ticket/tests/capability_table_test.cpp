// The capability table over the KV470 queue of the driver data set in memory: every option of every
// feature its capabilities offer, asked alone in a ticket, comes back from the DEVMODE it made,
// except where the queue's current settings resolve a named conflict; the bins, the borderless
// choice, N-up and the papers are the KV470's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/ui/ticket/tests/CapabilityTable.h"
#include "driver/ui/ticket/tests/KV470Capabilities.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

TEST(CapabilityTableTest, EveryOfferedOptionAskedAloneComesBack) {
    ProviderWorld w;
    XmlDocumentPtr caps;
    {
        CPTCallContext call = w.Call();
        ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    }
    const std::vector<OfferedOption> offered = OfferedOptions(*caps);
    const std::string extra = ExtraDeclarations(*caps);
    ExpectKV470Choices(offered);
    for (const OfferedOption& o : offered) {
        SCOPED_TRACE(o.feature.local + " / " + o.option.local);
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(o.ticketBody, extra), dm), kPtOk) << o.ticketBody;
        XmlDocumentPtr back;
        ASSERT_EQ(w.ToTicket(dm, back), kPtOk);
        const QualifiedName got = OptionOf(*back, o.feature);
        auto ticket = std::make_shared<XmlDocument>();
        ASSERT_EQ(ticket->Load(Ticket(o.ticketBody, extra)), XmlParseError::None);
        CPTCallContext call = w.Call();
        const PtHr validation = call.ValidatePrintTicket(ticket);
        if (const KV470Conflict* c = FindKV470Conflict(o.feature.local, o.option.local)) {
            EXPECT_FALSE(got == o.option) << "listed as resolved (" << c->why << ") but it stands";
            EXPECT_EQ(validation, kPtConflictResolved) << c->why;
            EXPECT_EQ(got.local, c->becomes) << c->why;
        } else {
            EXPECT_EQ(got, o.option) << "came back as " << got.Text() << "\n" << o.ticketBody;
            EXPECT_EQ(validation, kPtNoConflict) << o.ticketBody;
        }
    }
}

}  // namespace
}  // namespace kv::ticket
