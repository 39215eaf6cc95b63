// The provider's worker over the KV470 printer of the driver data set in memory: the model and
// engine hosts of the settings engine's tests and a resource set whose texts name their ids.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/ticket/PtCallContext.h"
#include "driver/ui/ticket/tests/TicketText.h"

namespace kv::ticket::test {

// Texts "PT<id>" for print-ticket strings and "<feature>/<value>" for option texts; a set made
// with `empty` has no texts at all (as without the Print-Ticket module).
class MemoryPtResources : public IPtResources {
public:
    explicit MemoryPtResources(bool empty) : empty_(empty) {}
    Text LoadPrintTicketString(int id) override { return empty_ ? Text() : Wide("PT" + std::to_string(id)); }
    Text LoadOptionText(PtTextFeature f, int v) override {
        return empty_ ? Text() : Wide(std::to_string(static_cast<int>(f)) + "/" + std::to_string(v));
    }
    Text LoadUiString(int id) override { return empty_ ? Text() : Wide("UI" + std::to_string(id)); }

private:
    bool empty_;
};

inline void* TestAlloc(std::size_t n) { return std::malloc(n); }
inline void TestFree(void* p) { std::free(p); }

struct ProviderWorld {
    ProviderWorld() {
        env.model = &world.model;
        env.engine = &world.engine;
        env.openResources = [this](CData&, PrinterHandle) -> std::unique_ptr<IPtResources> {
            if (noResources) return nullptr;
            return std::make_unique<MemoryPtResources>(emptyTexts);
        };
        // The queue keeps the DEVMODE the settings engine makes for it.
        auto data = world.Make();
        queueDevMode.assign(data->Bytes(), data->Bytes() + kDriverDevModeSize);
        world.engine.printers[driverui::test::kPrinterHandle].devMode = queueDevMode;
    }
    CPTCallContext Call() { return CPTCallContext(env, driverui::test::kPrinterHandle); }

    // The model data file of the queue, for tests that patch it; Requeue then gives the queue the
    // DEVMODE the settings engine makes over the patched file (edit: changes to it first).
    std::vector<std::uint8_t>& ModelFile() { return world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"]; }
    driverui::test::ModelFileLayout Layout() { return driverui::test::ModelFileLayout(ModelFile()); }
    void OrModelWord(std::size_t at, std::uint32_t bits) {
        modeldata::StoreU32(&ModelFile()[at], modeldata::LoadU32(&ModelFile()[at]) | bits);
    }
    void OrCapsE(std::uint32_t bits) { OrModelWord(Layout().Dat() + modeldata::dat_header::kCaps4, bits); }
    void Requeue(const std::function<void(driverui::CData&)>& edit = {}) {
        // The defaults over the patched file, not the DEVMODE stored before the patch.
        world.engine.printers[driverui::test::kPrinterHandle].devMode.clear();
        auto data = world.Make();
        ASSERT_TRUE(data);
        if (edit) edit(*data);
        queueDevMode.assign(data->Bytes(), data->Bytes() + kDriverDevModeSize);
        world.engine.printers[driverui::test::kPrinterHandle].devMode = queueDevMode;
    }

    // Ticket -> DEVMODE against `input` (the queue's DEVMODE when empty).
    PtHr ToDevMode(const std::u16string& ticketText, std::vector<std::uint8_t>& out,
                   std::vector<std::uint8_t> input = {}) {
        if (input.empty()) input = queueDevMode;
        auto doc = std::make_shared<XmlDocument>();
        EXPECT_EQ(doc->Load(ticketText), XmlParseError::None);
        CPTCallContext call = Call();
        std::uint32_t size = 0;
        void* dm = nullptr;
        PtHr hr = call.ConvertPrintTicketToDevMode(doc, static_cast<std::uint32_t>(input.size()), input.data(), &size,
                                                   &dm, TestAlloc, TestFree);
        out.clear();
        if (dm) {
            out.assign(static_cast<std::uint8_t*>(dm), static_cast<std::uint8_t*>(dm) + size);
            TestFree(dm);
        }
        return hr;
    }
    // DEVMODE -> ticket (into an empty PrintTicket).
    PtHr ToTicket(const std::vector<std::uint8_t>& devMode, XmlDocumentPtr& ticket) {
        ticket = std::make_shared<XmlDocument>();
        EXPECT_EQ(ticket->Load(Ticket("")), XmlParseError::None);
        CPTCallContext call = Call();
        return call.ConvertDevModeToPrintTicket(static_cast<std::uint32_t>(devMode.size()), devMode.data(), ticket);
    }

    driverui::test::EngineWorld world;
    PtEnvironment env;
    std::vector<std::uint8_t> queueDevMode;
    bool noResources = false;
    bool emptyTexts = false;
};

inline std::int16_t DmShort(const std::vector<std::uint8_t>& dm, std::size_t offset) {
    std::int16_t v = 0;
    std::memcpy(&v, dm.data() + offset, 2);
    return v;
}
inline std::uint32_t DmLong(const std::vector<std::uint8_t>& dm, std::size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, dm.data() + offset, 4);
    return v;
}

// A DEVMODE without the flag that marks it as made from a ticket.
inline std::vector<std::uint8_t> WithoutTicketFlag(std::vector<std::uint8_t> dm) {
    std::uint32_t flags = DmLong(dm, 460) & ~kTicketDevModeFlag;
    std::memcpy(dm.data() + 460, &flags, 4);
    return dm;
}

// The bytes where two DEVMODEs differ (" offset:a/b" each), empty when they are the same.
inline std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string out;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) out += " " + std::to_string(i) + ":" + std::to_string(a[i]) + "/" + std::to_string(b[i]);
    return out;
}

// Public DEVMODE offsets.
inline constexpr std::size_t kDmFields = 72, kDmOrientation = 76, kDmCopies = 86, kDmCollate = 100, kDmIcmIntent = 192;
inline constexpr std::size_t kDmColor = 92, kDmDuplex = 94, kDmIcmMethodAt = 188;

}  // namespace kv::ticket::test
