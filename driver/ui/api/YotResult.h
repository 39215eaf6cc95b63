// Result codes of the settings API, its exception type, the mapping of the text profile
// reader's codes, the worker frame every export's operation runs in (a failure never leaves a
// worker as an exception), and the version argument with its extension set.
#pragma once

#include "driver/ui/api/QyUtilProfileFile.h"

#include <cstdint>
#include <new>

namespace kv::driverui {

enum : std::int32_t {
    YOTERROR_NOERROR = 0,
    YOTERROR_OUTOFMEMORY = 4,   // out of memory
    YOTERROR_INVALIDARG = 5,    // no instance, unknown item or command, wrong size, null record, value out of its list
    YOTERROR_LIMIT = 6,         // outside a user-defined paper's limits, or a size computation that overflows
    YOTERROR_BUFFER = 7,        // a text does not fit its buffer
    YOTERROR_NOTREADY = 8,      // not bound, no settings wrapper, no usable preset list
    YOTERROR_PRINTER = 10,      // printer or driver failure
    YOTERROR_NOTSUPPORTED = 11,
    YOTERROR_NOTFOUND = 12,     // preset number or id
    YOTERROR_NODUPLEX = 13,     // the printer has no duplex feature
    YOTERROR_VERSION = 14,      // version 0 or not a multiple of 100
    YOTERROR_LISTCUT = 15,      // success, the paper-size list cut at its capacity
    YOTERROR_EXISTS = 18,       // a paper of that name exists (user-defined papers)
    YOTERROR_DUPLEXSTATE = 19,  // duplex cannot be switched on in the printer's present state
    YOTERROR_PRESETLIST = 90,   // preset list file invalid, or a preset lacks what applying it needs
    YOTERROR_UNEXPECTED = 100,  // any other exception
};

// The API's exception: one result code.
class CYotException {
public:
    explicit CYotException(std::int32_t code) : m_code(code) {}
    std::int32_t Code() const { return m_code; }

private:
    std::int32_t m_code;
};

// The API code of a text profile reader code.
std::int32_t MapProfileCode(std::int32_t code);

// Whether a version (100 times the extension set) can be bound.
inline bool ValidYotVersion(std::int32_t version) { return version != 0 && version % 100 == 0; }

// The version as an instance keeps it, and the extension set it asks for.
inline std::int32_t YotStoredVersion(std::int32_t version)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(version) & 0xCDFFFFFFu);
}
inline std::uint32_t YotRequestedExtensions(std::int32_t version) { return static_cast<std::uint32_t>(version / 100); }
// The set a binding grants: none for a basic instance (0x01); else what was asked of 0x02,
// 0x08, 0x10, 0x80, 0x04 only when the printer reports item 50, and 0x20 when the settings
// were reset to the installation defaults.
std::uint32_t YotGrantedExtensions(std::uint32_t requested, bool item50Readable, bool resetToDefaults);

// The worker frame: runs `work` and turns what it throws into a code, in the API's order.
template <class Work>
std::int32_t YotWorker(Work&& work) noexcept
{
    try {
        return work();
    } catch (const CYotException& e) {
        return e.Code();
    } catch (const QyUtilException& e) {
        return MapProfileCode(e.Code());
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return YOTERROR_UNEXPECTED;
    }
}

}  // namespace kv::driverui
