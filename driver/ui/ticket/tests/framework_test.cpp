// The factory, the handler context, the hub and the manager base: their edge cases.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwSimpleFeatures.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

TEST(HandlerFactoryTest, ManagersAreMadeByNameAndNamespace) {
    ProviderWorld w;
    CPTHandler factory(w.env);
    // Neither a ticket nor a DEVMODE is required: with size 0 and a null pointer the context is
    // still made for the printer.
    auto context = factory.CreateHandlerContext(nullptr, driverui::test::kPrinterHandle, 0, nullptr);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->Xml()->Document(), nullptr) << "no ticket: the document handler stays empty";
    // Both halves of the name count: PageOrientation is made under the keywords namespace and
    // fails under the private one, while PageFixRedEye is made under the private one.
    struct Case {
        PTKeywordName name;
        PtHr expected;
    } cases[] = {
        {{u"PageOrientation", kNsKeywords}, kPtOk},
        {{u"PageOrientation", kNsPrivate}, kPtFail},
        {{u"JobBindAllDocumentsContiguously", kNsKeywords}, kPtFail},
        {{u"PageFixRedEye", kNsPrivate}, kPtOk},
        {{u"DocumentCollate", kNsKeywords}, kPtOk},
        {{u"", u""}, kPtFail},
    };
    for (const Case& c : cases) {
        // The pointer is new for each case, so a manager from an earlier case cannot hide a failed
        // creation.
        std::unique_ptr<IKeywordRoot> m;
        EXPECT_EQ(factory.CreateKeywordManager(context.get(), c.name, &m), c.expected) << Narrow(c.name.localName);
        EXPECT_EQ(m != nullptr, c.expected == kPtOk);
    }
    std::unique_ptr<IKeywordRoot> m;
    // A null context is told apart from an unknown keyword: it gives kPtInvalidArg even for a name
    // that is otherwise made, where an unknown name gives kPtFail.
    EXPECT_EQ(factory.CreateKeywordManager(nullptr, {u"PageOrientation", kNsKeywords}, &m), kPtInvalidArg);
    EXPECT_FALSE(factory.CreateHandlerContext(nullptr, driverui::test::kPrinterHandle, 0, w.queueDevMode.data()))
        << "a DEVMODE without a size makes no context";
}

TEST(HandlerFactoryTest, CapabilitiesDocumentRebindsTheHandler) {
    ProviderWorld w;
    CPTHandler factory(w.env);
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket("")), XmlParseError::None);
    auto context = factory.CreateHandlerContext(ticket, driverui::test::kPrinterHandle, 0, nullptr);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->Xml()->Document(), ticket.get());
    XmlDocumentPtr caps;
    ASSERT_EQ(factory.CreatePrintCapabilities(context.get(), &caps), kPtOk);
    // Creating the capabilities moves the context's document handler from the ticket to the new
    // document. Code that still needs the ticket through this context has to read it before this
    // call.
    EXPECT_EQ(context->Xml()->Document(), caps.get());
    EXPECT_EQ(factory.CreatePrintCapabilities(nullptr, &caps), kPtInvalidArg);
}

TEST(HubTest, InitCopiesAndDevModeOut) {
    ProviderWorld w;
    CQYInkHandler hub(w.env);
    // Size and pointer must come together or both be absent: a DEVMODE with size 0 and a size
    // without a DEVMODE both fail. The same hub can still be initialised after these refusals.
    EXPECT_EQ(hub.Init(driverui::test::kPrinterHandle, 0, w.queueDevMode.data()), kPtFail);
    EXPECT_EQ(hub.Init(driverui::test::kPrinterHandle, 100, nullptr), kPtFail);
    ASSERT_EQ(hub.Init(driverui::test::kPrinterHandle, 0, nullptr), kPtOk);
    EXPECT_EQ(hub.GetDevModeSize(), kDriverDevModeSize);
    // The filler makes bytes that GetDevMode leaves unwritten show up as differences from the
    // queue's DEVMODE.
    std::vector<std::uint8_t> part(100, 0xEE);
    // A size below the full DEVMODE is accepted and gives its leading bytes. As Init received no
    // DEVMODE, what comes out is the queue's own.
    ASSERT_EQ(hub.GetDevMode(100, part.data()), kPtOk);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), w.queueDevMode.begin())) << "the first 100 bytes";
    EXPECT_EQ(hub.GetDevMode(0, part.data()), kPtFail);
    EXPECT_EQ(hub.GetShimOptions(), 0u);
    std::uint32_t size = 0;
    std::vector<std::uint8_t> queue;
    ASSERT_EQ(hub.ReadPrinterDevMode(&size, &queue), kPtOk);
    EXPECT_EQ(size, kDriverDevModeSize);
    EXPECT_EQ(hub.ReadPrinterDevMode(nullptr, &queue), kPtInvalidArg);

    // Without a readable model the settings cannot be had: size 0, flags 0.
    PtEnvironment none;
    CQYInkHandler empty(none);
    // Init succeeds even here, so its result does not tell whether settings are available; the
    // zero size does.
    ASSERT_EQ(empty.Init(nullptr, 0, nullptr), kPtOk);
    EXPECT_EQ(empty.GetDevModeSize(), 0u);
    EXPECT_EQ(empty.GetDevModeFlags(), 0u);
}

TEST(ManagerBaseTest, GenericFeatureRoutines) {
    ProviderWorld w;
    CPTHandler factory(w.env);
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket("<psf:Feature name=\"psk:PageOrientation\"/>")), XmlParseError::None);
    auto context = factory.CreateHandlerContext(ticket, driverui::test::kPrinterHandle, 0, nullptr);
    ASSERT_TRUE(context);
    CPageOrientation m(context.get());
    // kPtFalse is a result of its own, distinct from the kPtFail that a manager without a context
    // returns.
    EXPECT_EQ(m.ApplyFeatureOption(), kPtFalse) << "a feature without an option changes nothing";
    XmlElement* option = nullptr;
    // The ticket already holds an empty PageOrientation feature, so this writes an option for a
    // feature that is present, and hands the element back through the pointer.
    ASSERT_EQ(m.WriteFeatureOption(ticket, &option), kPtOk);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(m.RemoveFeature(ticket), kPtOk);
    // The second call fails because the first left no PageOrientation feature behind, neither the
    // ticket's own nor a further one from the write above.
    EXPECT_EQ(m.RemoveFeature(ticket), kPtFail) << "nothing left to remove";
    EXPECT_EQ(m.WriteFeatureOption(nullptr, nullptr), kPtInvalidArg);
    // A manager without a context stays inert.
    CPageOrientation inert(nullptr);
    EXPECT_EQ(inert.IsInitialised(), 0);
    EXPECT_EQ(inert.ApplyToDevMode(), kPtFail);
    EXPECT_EQ(inert.WriteToTicket(ticket), kPtFail);
    EXPECT_EQ(inert.Validate(ticket), kPtFail);
    // WriteCapabilities takes the address of a document pointer. A valid document is passed so
    // that the missing context is the reason for the failure, not a null argument.
    XmlDocumentPtr caps = ticket;
    EXPECT_EQ(inert.WriteCapabilities(&caps), kPtFail);
    EXPECT_EQ(Narrow(inert.Name()), "PageOrientation") << "the names are set in every case";
}

}  // namespace
}  // namespace kv::ticket
