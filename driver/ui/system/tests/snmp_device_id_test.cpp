// One SNMP GET of the device-id object through the WinSNMP steps, each failing in turn; the
// answer polled on the test clock; the device id of the answer; the port address by monitor.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/ui/system/SnmpDeviceId.h"
#include "platform/clock.h"

namespace kv::driversystem {
namespace {

// The WinSNMP steps as a script: the step that fails, the poll that first receives (-1 never),
// the answer; every step is recorded.
class ScriptedSession : public ISnmpSession {
public:
    // Name of the step that fails, as passed to Step. Left empty it matches none, and the whole
    // request succeeds.
    std::string failAt;
    // Number of polls that come back empty before the answer: 0 answers the first one, and a
    // negative number means no answer at all.
    int answerAtPoll = 0;
    int syntax = kSnmpOctetString;
    std::vector<std::uint8_t> value;
    int errorStatus = 0;

    // Steps in the order they were made, the failing one included. Polls and End are not listed
    // here; they have polls and ended instead.
    std::vector<std::string> steps;
    std::map<std::string, std::string> arguments;
    int polls = 0;
    bool ended = false;

    bool Startup() override { return Step("Startup"); }
    bool CreateSession() override { return Step("CreateSession"); }
    // The argument is noted before the step's outcome is decided, so it is there even if this step
    // is the one that fails.
    bool SetDestination(const std::string& a) override { arguments["entity"] = a; return Step("StrToEntity"); }
    bool SetCommunity(const std::string& c) override { arguments["context"] = c; return Step("StrToContext"); }
    bool SetObject(const std::string& o) override { arguments["oid"] = o; return Step("StrToOid"); }
    bool CreateBindings() override { return Step("CreateVbl"); }
    bool CreateGetRequest() override { return Step("CreatePdu"); }
    bool Send() override { return Step("SendMsg"); }
    bool TryReceive() override {
        // Counted before the comparison: with answerAtPoll 3, polls 1 to 3 return false and the
        // fourth returns true.
        ++polls;
        return answerAtPoll >= 0 && polls > answerAtPoll;
    }
    bool ReadAnswer() override { return Step("GetPduData"); }
    bool ReadFirstBinding(int& s, std::vector<std::uint8_t>& v, int& e) override {
        // A failing step leaves the three outputs untouched, so whatever the caller then reports
        // as the value is its own doing.
        if (!Step("GetVb")) return false;
        s = syntax;
        v = value;
        e = errorStatus;
        return true;
    }
    // Records no step, which keeps the step counts in the tests free of the clean-up.
    void End() override { ended = true; }

private:
    bool Step(const char* name) {
        // Recorded before the result is known, so a request that fails at StrToOid shows five
        // steps, not four.
        steps.push_back(name);
        return failAt != name;
    }
};

// Takes the string's full length, so zero bytes inside it are kept.
std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

TEST(SnmpGet, EachFailingStepEndsTheRequestWithItsError) {
    // The field stepsMade counts up to and including the failing step, which proves that nothing
    // further was tried. Startup and CreateSession share one error, so the count is what tells
    // them apart.
    struct Case { const char* step; int error; std::size_t stepsMade; };
    const Case cases[] = {
        {"", kSnmpOk, 10},         {"Startup", kSnmpStartup, 1},  {"CreateSession", kSnmpStartup, 2},
        {"StrToEntity", kSnmpEntity, 3}, {"StrToContext", kSnmpContext, 4}, {"StrToOid", kSnmpOid, 5},
        {"CreateVbl", kSnmpBindings, 6}, {"CreatePdu", kSnmpPdu, 7},   {"SendMsg", kSnmpSend, 8},
        {"GetPduData", kSnmpAnswer, 9},  {"GetVb", kSnmpBinding, 10},
    };
    for (const Case& c : cases) {
        // The waiting between polls runs on this manual clock, so the tests take no real time and
        // each case starts with nothing slept.
        platform::ManualClock clock;
        platform::ScopedClock use(clock);
        ScriptedSession s;
        s.failAt = c.step;
        s.value = Bytes("MDL:KV470;");
        SnmpValue value;
        // A value that no case expects: a failed request must set it back to 0, and a good one
        // must replace it with the answer's syntax.
        value.syntax = 99;
        EXPECT_EQ(SnmpGet(s, "192.0.2.7", "public", "1.3.6.1.4.1.64470.2.1.1.0", value), c.error) << c.step;
        EXPECT_EQ(s.steps.size(), c.stepsMade) << c.step;
        // Holds for the case where Startup itself fails too, so End has to be called on each way
        // out.
        EXPECT_TRUE(s.ended) << c.step << ": everything made is freed";
        if (c.error == kSnmpOk) {
            EXPECT_EQ(value.syntax, kSnmpOctetString);
            EXPECT_EQ(value.bytes, Bytes("MDL:KV470;"));
            EXPECT_EQ(s.arguments["entity"], "192.0.2.7");
            EXPECT_EQ(s.arguments["context"], "public");
            EXPECT_EQ(s.arguments["oid"], "1.3.6.1.4.1.64470.2.1.1.0");
        } else {
            EXPECT_EQ(value.syntax, 0) << c.step << ": no value";
            EXPECT_TRUE(value.bytes.empty()) << c.step;
        }
    }
}

TEST(SnmpGet, TheAnswerIsPolledEvery50MsFor3000Ms) {
    // Poll n happens after (n - 1) * 50 ms of sleep, so slept is 50 * (polls - 1): 4 polls give
    // 150 and 61 give 3000. The limit is checked after a poll, which is why there are 61 polls and
    // not 60.
    struct Case { int answerAtPoll; int error; int polls; std::uint64_t slept; };
    const Case cases[] = {
        {0, kSnmpOk, 1, 0},                 // at once
        {3, kSnmpOk, 4, 150},               // after three empty polls
        {59, kSnmpOk, 60, 2950},            // the last poll before the time-out
        {60, kSnmpOk, 61, 3000},            // the poll at 3000 ms still counts
        {61, kSnmpNoAnswer, 61, 3000},      // too late
        {-1, kSnmpNoAnswer, 61, 3000},      // never
    };
    for (const Case& c : cases) {
        platform::ManualClock clock;
        platform::ScopedClock use(clock);
        ScriptedSession s;
        s.answerAtPoll = c.answerAtPoll;
        SnmpValue value;
        EXPECT_EQ(SnmpGet(s, "192.0.2.7", "public", "1.2", value), c.error) << c.answerAtPoll;
        EXPECT_EQ(s.polls, c.polls) << c.answerAtPoll;
        EXPECT_EQ(clock.SleptMs(), c.slept) << c.answerAtPoll;
    }
}

TEST(SnmpDeviceId, OnlyAnOctetStringWithoutErrorIsADeviceId) {
    struct Case { const char* name; int syntax; std::string value; int errorStatus; bool found; std::string id; };
    // The text with a zero byte inside needs its length given: 10 characters, the zero and "junk"
    // make 15. Built from the literal alone it would end at the zero, and the cut would go
    // untested.
    const Case cases[] = {
        {"octet string", kSnmpOctetString, "MFG:QNTRA;MDL:KV470;", 0, true, "MFG:QNTRA;MDL:KV470;"},
        {"ends at its terminator", kSnmpOctetString, std::string("MDL:KV470;\0junk", 15), 0, true, "MDL:KV470;"},
        {"another syntax", 2, "MDL:KV470;", 0, false, ""},
        {"an error status", kSnmpOctetString, "MDL:KV470;", 2, false, ""},
        {"empty", kSnmpOctetString, "", 0, false, ""},
    };
    for (const Case& c : cases) {
        platform::ManualClock clock;
        platform::ScopedClock use(clock);
        ScriptedSession s;
        s.syntax = c.syntax;
        s.value = Bytes(c.value);
        s.errorStatus = c.errorStatus;
        // Old text in the output shows that a failed request clears it and doesn't just return
        // false.
        std::string id = "old";
        EXPECT_EQ(SnmpDeviceId(s, "192.0.2.7", kDefaultDeviceIdOid, id), c.found) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
        // The caller passes no community, so this is the one SnmpDeviceId chooses by itself.
        EXPECT_EQ(s.arguments["context"], "public") << c.name;
    }
    // An empty address is refused before the session is used: not even Startup is recorded.
    ScriptedSession untouched;
    std::string id;
    EXPECT_FALSE(SnmpDeviceId(untouched, "", kDefaultDeviceIdOid, id)) << "no address";
    EXPECT_TRUE(untouched.steps.empty());
}

TEST(PortAddress, ByTheMonitorOfThePort) {
    using Values = std::map<std::string, std::string>;   // "key|name" -> text
    // A result of 0 says the monitor was handled, even when no address was found and the text is
    // empty. A result of 1 says the port is not one this function can resolve, such as another
    // monitor or the maker's port of type 4.
    struct Case {
        const char* name;
        const char* monitor;
        Values values;
        const char* wsd;   // the PnP lookup's answer, or none
        int result;
        std::string address;
    };
    // Each prefix ends in the bar that the reader below puts between key and name, so tcp +
    // "HostName" is a complete map key. The port name P1 must match the one passed to the call.
    const std::string tcp = "Standard TCP/IP Port\\Ports\\P1|", norda = "NordaNet Print Port\\Ports\\P1|";
    // The first case stores both values, so the IP address must win over the host name; an empty
    // address counts as none. The monitor name is given in upper and lower case. In the last case
    // "a-very-long-printer-hos" is exactly 23 characters.
    const Case cases[] = {
        {"TCP/IP address", "TCPMON.DLL", {{tcp + "IPAddress", "192.0.2.7"}, {tcp + "HostName", "studio"}}, nullptr, 0, "192.0.2.7"},
        {"TCP/IP host name when no address", "tcpmon.dll", {{tcp + "IPAddress", ""}, {tcp + "HostName", "studio"}}, nullptr, 0, "studio"},
        {"TCP/IP nothing", "TCPMON.DLL", {}, nullptr, 0, ""},
        {"maker's port address", "NordaNet Print Port", {{norda + "PrinterAddressType", "1"}, {norda + "IpAddress", "192.0.2.9"}}, nullptr, 0, "192.0.2.9"},
        {"maker's port, printer address", "NordaNet Print Port", {{norda + "PrinterAddress", "198.51.100.4"}}, nullptr, 0, "198.51.100.4"},
        {"maker's port of type 4", "NordaNet Print Port", {{norda + "PrinterAddressType", "4"}, {norda + "IpAddress", "192.0.2.9"}}, nullptr, 1, ""},
        {"WSD", "WSD Port Monitor", {}, "203.0.113.5", 0, "203.0.113.5"},
        {"WSD without an answer", "wsdmon", {}, nullptr, 0, ""},
        {"another monitor", "Local Port", {{tcp + "IPAddress", "192.0.2.7"}}, nullptr, 1, ""},
        {"a long value is cut to 23", "TCPMON.DLL", {{tcp + "HostName", "a-very-long-printer-host-name.example"}}, nullptr, 0, "a-very-long-printer-hos"},
    };
    for (const Case& c : cases) {
        // Returns false for a value that doesn't exist but true with an empty text for one stored
        // empty, so both ways of having no address are tried.
        const PortValueReader read = [&](const std::string& key, const std::string& name, std::string& text) {
            auto it = c.values.find(key + "|" + name);
            if (it == c.values.end()) return false;
            text = it->second;
            return true;
        };
        // Stands in for the PnP lookup; a null wsd means it finds nothing, and the output is then
        // left as it was.
        const WsdAddressLookup wsd = [&](std::string& a) {
            if (!c.wsd) return false;
            a = c.wsd;
            return true;
        };
        // Must be gone after each call, including those that return 1, so a caller can't take an
        // earlier port's address for this one.
        std::string address = "old";
        EXPECT_EQ(PortAddressByMonitor(c.monitor, "P1", read, wsd, address), c.result) << c.name;
        EXPECT_EQ(address, c.address) << c.name;
    }
}

}  // namespace
}  // namespace kv::driversystem
