// The device id of a networked printer by SNMP: one GET of the maker's device-id object from the
// address of the printer's port, and the port-address lookup by the port's monitor. Plain C++
// over two seams: the WinSNMP calls of one request (the Windows form binds them from the system's
// WinSNMP library) and the port monitors' registry values; waits go through the clock seam.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::driversystem {

// The WinSNMP steps of one GET request. Each answers whether it succeeded; the session keeps the
// handles it made and frees them in End.
class ISnmpSession {
public:
    virtual ~ISnmpSession() = default;
    // SnmpStartup, retransmit mode on, untranslated v1 mode.
    virtual bool Startup() = 0;
    // SnmpCreateSession without a window (a callback that does nothing).
    virtual bool CreateSession() = 0;
    virtual bool SetDestination(const std::string& address) = 0;   // SnmpStrToEntity
    virtual bool SetCommunity(const std::string& community) = 0;   // SnmpStrToContext
    virtual bool SetObject(const std::string& oid) = 0;            // SnmpStrToOid
    virtual bool CreateBindings() = 0;                             // SnmpCreateVbl, the object with a NULL value
    virtual bool CreateGetRequest() = 0;                           // SnmpCreatePdu, GetRequest (0xA0), ids 0
    virtual bool Send() = 0;                                       // SnmpSendMsg
    virtual bool TryReceive() = 0;                                 // SnmpRecvMsg: true when an answer came
    virtual bool ReadAnswer() = 0;                                 // SnmpGetPduData
    // SnmpGetVb of the first binding: its value's syntax and bytes, and the error status.
    virtual bool ReadFirstBinding(int& syntax, std::vector<std::uint8_t>& value, int& errorStatus) = 0;
    // Frees every entity, context, PDU, list and descriptor made, closes the session, and ends
    // WinSNMP when Startup succeeded.
    virtual void End() = 0;
};

// The request's error numbers (0 the value was read).
enum SnmpError : int {
    kSnmpOk = 0, kSnmpStartup = 4, kSnmpEntity = 5, kSnmpSend = 6, kSnmpNoAnswer = 7, kSnmpContext = 8, kSnmpOid = 9,
    kSnmpBindings = 10, kSnmpPdu = 11, kSnmpAnswer = 12, kSnmpBinding = 13,
};

inline constexpr std::uint32_t kSnmpTimeoutMs = 3000, kSnmpPollMs = 50;
inline constexpr int kSnmpOctetString = 4;

struct SnmpValue {
    int syntax = 0;
    std::vector<std::uint8_t> bytes;
    int errorStatus = 0;
};

// One GET: the steps in order, the answer polled every 50 ms until 3000 ms have passed.
int SnmpGet(ISnmpSession& session, const std::string& address, const std::string& community, const std::string& oid,
            SnmpValue& value);

// The device id of an OCTET STRING answer (its bytes as ANSI text; the caller converts them), or
// false. community "public".
bool SnmpDeviceId(ISnmpSession& session, const std::string& address, const std::string& oid, std::string& deviceId);

// The maker's device-id object (dotted decimal), the setting's default.
inline constexpr const char kDefaultDeviceIdOid[] = "1.3.6.1.4.1.64470.2.1.1.0";

// The address of a port by its monitor: "TCPMON.DLL" reads "IPAddress", then "HostName" of the
// standard port key; "NordaNet Print Port" reads "PrinterAddressType" (4 ends the lookup), then
// "IpAddress", then "PrinterAddress"; a monitor beginning with "WSD" asks the PnP lookup. 0 when
// the monitor is one of these kinds (the address may be empty), 1 otherwise or for type 4.
// readValue(key, value name, text out) reads a value of a key under the monitors' key; the
// address holds at most 23 characters.
using PortValueReader = std::function<bool(const std::string& key, const std::string& name, std::string& text)>;
using WsdAddressLookup = std::function<bool(std::string& address)>;
int PortAddressByMonitor(const std::string& monitor, const std::string& port, const PortValueReader& readValue,
                         const WsdAddressLookup& wsd, std::string& address);

}  // namespace kv::driversystem
