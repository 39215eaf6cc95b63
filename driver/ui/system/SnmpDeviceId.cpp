#include "driver/ui/system/SnmpDeviceId.h"

#include <cctype>

#include "platform/clock.h"

namespace kv::driversystem {

namespace {

constexpr std::size_t kAddressChars = 24;

bool EqualNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() || std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size();
}

bool StartsNoCase(const std::string& a, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= a.size() ||
            std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

int Request(ISnmpSession& s, const std::string& address, const std::string& community, const std::string& oid,
            SnmpValue& value) {
    if (!s.Startup() || !s.CreateSession()) return kSnmpStartup;
    if (!s.SetDestination(address)) return kSnmpEntity;
    if (!s.SetCommunity(community)) return kSnmpContext;
    if (!s.SetObject(oid)) return kSnmpOid;
    if (!s.CreateBindings()) return kSnmpBindings;
    if (!s.CreateGetRequest()) return kSnmpPdu;
    if (!s.Send()) return kSnmpSend;
    const std::uint64_t start = platform::NowMs();
    while (!s.TryReceive()) {
        if (platform::NowMs() - start >= kSnmpTimeoutMs) return kSnmpNoAnswer;
        platform::SleepMs(kSnmpPollMs);
    }
    if (!s.ReadAnswer()) return kSnmpAnswer;
    if (!s.ReadFirstBinding(value.syntax, value.bytes, value.errorStatus)) return kSnmpBinding;
    return kSnmpOk;
}

}  // namespace

int SnmpGet(ISnmpSession& session, const std::string& address, const std::string& community, const std::string& oid,
            SnmpValue& value) {
    value = SnmpValue{};
    const int error = Request(session, address, community, oid, value);
    session.End();
    if (error != kSnmpOk) value = SnmpValue{};
    return error;
}

bool SnmpDeviceId(ISnmpSession& session, const std::string& address, const std::string& oid, std::string& deviceId) {
    deviceId.clear();
    if (address.empty()) return false;
    SnmpValue value;
    if (SnmpGet(session, address, "public", oid, value) != kSnmpOk || value.syntax != kSnmpOctetString ||
        value.errorStatus != 0 || value.bytes.empty())
        return false;
    deviceId.assign(value.bytes.begin(), value.bytes.end());
    // The text ends at its first terminator.
    deviceId.resize(deviceId.find('\0') == std::string::npos ? deviceId.size() : deviceId.find('\0'));
    return !deviceId.empty();
}

int PortAddressByMonitor(const std::string& monitor, const std::string& port, const PortValueReader& readValue,
                         const WsdAddressLookup& wsd, std::string& address) {
    address.clear();
    auto first = [&](const std::string& key, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            std::string text;
            if (readValue(key, name, text) && !text.empty()) {
                if (text.size() >= kAddressChars) text.resize(kAddressChars - 1);
                address = text;
                return;
            }
        }
    };
    if (EqualNoCase(monitor, "TCPMON.DLL")) {
        first("Standard TCP/IP Port\\Ports\\" + port, {"IPAddress", "HostName"});
        return 0;
    }
    if (EqualNoCase(monitor, "NordaNet Print Port")) {
        const std::string key = "NordaNet Print Port\\Ports\\" + port;
        std::string type;
        if (readValue(key, "PrinterAddressType", type) && type == "4") return 1;
        first(key, {"IpAddress", "PrinterAddress"});
        return 0;
    }
    if (StartsNoCase(monitor, "WSD")) {
        std::string found;
        if (wsd && wsd(found)) {
            if (found.size() >= kAddressChars) found.resize(kAddressChars - 1);
            address = found;
        }
        return 0;
    }
    return 1;
}

}  // namespace kv::driversystem
