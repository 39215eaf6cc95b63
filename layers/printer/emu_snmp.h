// The network interface of an emulated printer on a channel of kind 4: SNMPv1 GetRequests whose
// object identifier carries a printer command, in the D4 form (the D4 command object) or the
// older form (the command object, then four length sub-identifiers), unwrapped into the command
// bytes, and the printer's reply wrapped into a GetResponse (every length computed, long form
// where needed). Any enterprise number is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv470emu {

enum class SnmpForm { None, D4, Legacy };

struct SnmpRequest {
    std::string community;
    uint32_t requestId = 0;
    std::vector<uint8_t> oid;      // the object identifier's encoded bytes, as sent
    SnmpForm form = SnmpForm::None;
    std::vector<uint8_t> command;  // the command bytes it carries
};

// False when the bytes are not a GetRequest with one binding of a command object.
bool UnwrapSnmp(const uint8_t* data, size_t size, SnmpRequest& out);

// Shapes of a broken response (KvEmuSetSnmpFault).
enum class SnmpShape { Normal, TwoBindings, ShortValue, BrokenLength, Deep };

// The GetResponse to the request: the reply as an OCTET STRING behind one leading 0x00 byte.
std::vector<uint8_t> WrapSnmp(const SnmpRequest& request, uint8_t errorStatus, const std::vector<uint8_t>& reply,
                              SnmpShape shape = SnmpShape::Normal);

}  // namespace kv470emu
