#include "driver/ui/system/UsageCounter.h"

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

using modeldata::RegRoot;
using modeldata::RegType;
using modeldata::Text;

namespace {

constexpr std::size_t kMaxKeyChars = 259;

// A string value's text up to its terminator.
Text StringOf(const std::vector<std::uint8_t>& data) {
    Text text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace

int CountUsageEvent(modeldata::CReg& reg, const Text& modelName, const Text& eventName) {
    if (!reg.IsInitialised() || !reg.HasRegistryService() || eventName.empty()) return 0;
    // The printer's key (the printer name in its key form, backslashes as commas).
    const Text printerKey = u"Software\\Norda\\Printer\\" + reg.DriverName() + u"\\" + reg.PrinterKeyName();
    std::vector<std::uint8_t> data;
    if (printerKey.size() > kMaxKeyChars || reg.GetKeyValue(RegRoot::LocalMachine, printerKey, u"USBID", data) != 0)
        return 0;
    const Text usbId = StringOf(data);
    if (usbId.empty()) return 0;
    // A path that does not fit names another key: nothing is counted.
    const Text counterKey = u"Software\\Norda\\Printer\\Log\\" + modelName + u"\\" + usbId;
    if (counterKey.size() > kMaxKeyChars) return 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> old;
    if (reg.GetKeyValue(RegRoot::LocalMachine, counterKey, eventName, old) == 0 && old.size() == 4)
        count = static_cast<std::uint32_t>(old[0] | old[1] << 8 | old[2] << 16) | static_cast<std::uint32_t>(old[3]) << 24;
    ++count;
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                   static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    return reg.SetKeyValue(RegRoot::LocalMachine, counterKey, eventName, RegType::Dword, bytes, 4, true) == 0 ? 1 : 0;
}

int CountUsageEvent(driverui::CData* settings, const char16_t* eventName) {
    if (!settings || !eventName) return 0;
    Text model;
    if (!settings->Flnx().GetModelName(model)) return 0;
    return CountUsageEvent(settings->Registry(), model, eventName);
}

}  // namespace kv::driversystem
