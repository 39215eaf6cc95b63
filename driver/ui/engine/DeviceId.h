// The printer's IEEE 1284 device identification string as the settings engine reads it: the
// bidirectional-access object of a settings object (its initialised flag, the three live sources
// and its cache buffer) and the two entries other settings ask of the string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::driverui {

using modeldata::Text;

inline constexpr std::size_t kDeviceIdChars = 260;  // a device string with its terminator

// The live sources of a printer's device string (the spooler's bidirectional interface, SNMP, the
// status-monitor module). Each writes the string into the buffer within the capacity and answers
// true when it had one.
class IDeviceIdSource {
public:
    virtual ~IDeviceIdSource() = default;
    virtual bool Initialize(const Text& printer) = 0;
    virtual bool GetDeviceIdByBidi(char16_t* buffer, std::size_t capacity) = 0;
    virtual bool GetDeviceIdBySnmp(char16_t* buffer, std::size_t capacity) = 0;
    virtual bool GetDeviceIdByStm(char16_t* buffer, std::size_t capacity) = 0;
};

// The bidirectional-access object of one settings object.
class CQYMSBIDI {
public:
    CQYMSBIDI(std::unique_ptr<IDeviceIdSource> source, const Text& printer)
        : source_(std::move(source)), initialized_(source_ && source_->Initialize(printer)) {}
    bool IsInitialized() const { return initialized_; }
    IDeviceIdSource* Source() { return source_.get(); }
    char16_t* Cache() { return cache_; }
    static constexpr std::size_t CacheCapacity() { return kDeviceIdChars; }
    // 1 when the "FID:" entry's "DP" value begins with N followed by a comma or the end.
    int IsDeviceIdFidDpNone() const;
    // The value of the "RID:" entry; false when the string has none.
    bool GetRid(Text& rid) const;

private:
    std::unique_ptr<IDeviceIdSource> source_;
    bool initialized_;
    char16_t cache_[kDeviceIdChars] = {};
};

// The value of a "KEY:" entry of a device string (entries end with ';'); false when absent.
bool DeviceIdEntry(const Text& deviceId, const Text& key, Text& value);

}  // namespace kv::driverui
