// The printer commands of the status module and their network forms: the command bytes (two
// letters, a 16-bit little-endian parameter length, the parameters), the SNMPv1 GetRequest that
// carries a command inside the object identifier of the maker's private command object (the D4
// form and the older form), and the unwrapping of the GetResponse. Plain C++, every build.
#pragma once

#include "driver/statusmonitor/acquisition/SnmpMessage.h"

#include <cstdint>
#include <string>
#include <vector>

using CommandBytes = std::vector<uint8_t>;

// How a command reaches the printer: as it is, or wrapped for one of the two network forms.
enum class CommandRoad {
    Local,   // no network channel, or an interface without D4 ("Local command\n")
    Legacy,  // print-server type 0 ("Network: not Dravik\n")
    D4,      // print-server type 1 ("Network: Dravik\n")
};

// Settings of the network forms.
struct SnmpCommandSettings {
    uint32_t enterpriseNumber = 32473;  // SnmpEnterpriseNumber (reserved for documentation)
    std::string community = "public";
};

// Command bytes.
CommandBytes CleaningErrorCommand(uint8_t type);  // "cc" 01 00 t
CommandBytes CartridgeInfoIA00Command();          // "ia" 01 00 00
CommandBytes AppletDataCommand();                 // "cd" 01 00 00
CommandBytes StatusProbeCommand();                // "st" 01 00 01
CommandBytes ReplacementResetCommand();           // "ex" 06 00 00 00 00 00 19 00
CommandBytes InkCartridgeInfoCommand(uint8_t slot);  // "ii" 02 00 01 k
// "rj" (n + 6, 16-bit) 00 j f0 f1 f2 f3, then the n bytes of the job-name table.
CommandBytes ResetRJCommand(uint32_t flags, uint8_t jobNameType, const uint8_t* table, size_t n);

// The sub-identifiers of the two command objects.
std::vector<uint32_t> D4CommandOid(const SnmpCommandSettings& s);      // 1.3.6.1.4.1.E.1.2.2.44.1.1.2.1
std::vector<uint32_t> LegacyCommandOid(const SnmpCommandSettings& s);  // 1.3.6.1.4.1.E.1.2.2.40.1.1.2

// The command as object-identifier bytes: one sub-identifier per byte (128 to 255 as 0x81 and
// byte - 128).
std::vector<uint8_t> EncodeCommandBytes(const CommandBytes& command);

// A GetRequest (request id 1) whose single binding names the object identifier bytes given and
// holds NULL. Lengths are computed from the contents; past 127 they take the long form.
std::vector<uint8_t> MakeSnmpPacket(const SnmpCommandSettings& s, const std::vector<uint8_t>& oidBytes);
// The D4 form: the D4 object followed by the encoded command.
std::vector<uint8_t> BuildNetWkMibD4(const SnmpCommandSettings& s, const CommandBytes& command);
// The older form: the legacy object, then L + 3, 8, 0, L (L the raw command length), then the
// encoded command.
std::vector<uint8_t> BuildNetWk(const SnmpCommandSettings& s, const CommandBytes& command);
// The command on the road's form.
std::vector<uint8_t> BuildForRoad(CommandRoad road, const SnmpCommandSettings& s, const CommandBytes& command);

// The print-server type from the printer's device id: -1 when its "CMD:" field is missing or
// lists no "D4" (local forms), else the caller probes with the status command.
bool DeviceIdListsD4(const std::string& deviceId);

// GetPrinterReply of a network channel: the GetResponse unwrapped. The result is the reply's
// length (the binding's value without its first byte), 0 when the packet does not decode, has
// an error, holds other than one binding or a value of one byte or less. errorStatus takes the
// packet's error status when it decoded.
int32_t UnwrapSnmpReply(const uint8_t* packet, size_t n, std::vector<uint8_t>& reply, uint8_t& errorStatus);
