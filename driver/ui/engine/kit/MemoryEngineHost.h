// MemoryEngineHost: the engine host kept in memory, for the native tests, the fuzzers and the
// benchmarks. Printers by handle (names and stored DEVMODE), printer data per printer and the
// locale items are plain maps the test fills. Differs from the Windows host in that no spooler
// is asked and the console user's locale is the same map as the process user's.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "driver/ui/engine/EngineHost.h"

namespace kv::driverui::test {

class MemoryEngineHost : public IEngineHost {
public:
    std::map<PrinterHandle, PrinterInfo> printers;
    std::map<std::pair<PrinterHandle, Text>, std::pair<std::uint32_t, std::vector<std::uint8_t>>> printerData;
    std::map<std::uint32_t, Text> locale{{kLocaleIMeasure, u"0"}, {kLocaleICountry, u"49"}};
    int printerDataWrites = 0;
    bool failPrinterDataWrites = false;  // every SetPrinterData fails with access denied
    std::map<std::tuple<Text, std::uint32_t, std::uint32_t>, std::vector<std::uint8_t>> resources;  // module, type, id

    bool GetPrinterInfo(PrinterHandle printer, PrinterInfo& info) override {
        auto it = printers.find(printer);
        if (it == printers.end()) return false;
        info = it->second;
        return true;
    }
    long ReadPrinterData(PrinterHandle printer, const Text& value, std::uint32_t& type,
                        std::vector<std::uint8_t>& data) override {
        auto it = printerData.find({printer, value});
        if (it == printerData.end()) return 2;
        type = it->second.first;
        data = it->second.second;
        return 0;
    }
    long WritePrinterData(PrinterHandle printer, const Text& value, std::uint32_t type, const std::uint8_t* data,
                        std::size_t size) override {
        ++printerDataWrites;
        if (failPrinterDataWrites) return 5;
        printerData[{printer, value}] = {type, std::vector<std::uint8_t>(data, data + size)};
        return 0;
    }
    // Stores the DEVMODE for the printer of that name (every handle of it).
    bool WritePrinterDevMode(const Text& printerName, const std::uint8_t* devMode, std::size_t size) override {
        bool any = false;
        for (auto& [handle, info] : printers)
            if (info.printerName == printerName) {
                info.devMode.assign(devMode, devMode + size);
                any = true;
            }
        return any;
    }
    bool LoadResourceData(const Text& module, std::uint32_t type, std::uint32_t id, std::vector<std::uint8_t>& data) override {
        auto it = resources.find({module, type, id});
        if (it == resources.end()) return false;
        data = it->second;
        return true;
    }
    Text tempDirectory = u"C:\\users\\user\\Temp\\";
    Text TempDirectory() override { return tempDirectory; }
    // The status-monitor module: its answer and record; -1 also when no module path is given.
    int statusAnswer = 1;
    StatusMonitorRecord statusRecord{u"QYINST", u"Reader.exe", u"Utility.exe", u"Monitor.exe", u"Setup.exe", 2, u"StatusPr.dll"};
    int statusQueries = 0;
    int QueryStatusMonitorRecord(const Text& module, const Text&, const Text&, StatusMonitorRecord& record) override {
        ++statusQueries;
        if (module.empty()) return -1;
        if (statusAnswer != -1 && statusAnswer != 0 && statusAnswer != 3) record = statusRecord;
        return statusAnswer;
    }
    // The utility library: missing (no answer), print manager in use or not, its tool path.
    bool utilityLibrary = true;
    bool printManagerInUse = false;
    Text printManagerTool = u"C:\\Program Files\\Norda\\PrintManager.exe";
    bool QueryPrintManagerUse(const Text&, const Text&, bool& inUse) override {
        if (!utilityLibrary) return false;
        inUse = printManagerInUse;
        return true;
    }
    bool GetPrintManagerToolPath(const Text&, Text& path) override {
        if (!utilityLibrary || printManagerTool.empty()) return false;
        path = printManagerTool;
        return true;
    }
    int guids = 0;
    bool CreateGuidText(Text& guid) override {
        const Text tail = u"0000000000" + Text(1, char16_t(u'0' + (guids++ % 10)));
        guid = u"12345678-9ABC-DEF0-1234-5" + tail;
        return true;
    }
    // The fake device-string sources: which one answers (none: empty), whether they initialise,
    // and how often they were asked.
    struct DeviceIdSources {
        bool initialises = true;
        Text bidi, snmp, stm;
        int asked = 0;
    };
    std::shared_ptr<DeviceIdSources> deviceIds = std::make_shared<DeviceIdSources>();
    class FakeDeviceIdSource : public IDeviceIdSource {
    public:
        explicit FakeDeviceIdSource(std::shared_ptr<DeviceIdSources> s) : s_(std::move(s)) {}
        bool Initialize(const Text&) override { return s_->initialises; }
        bool GetDeviceIdByBidi(char16_t* b, std::size_t c) override { return Answer(s_->bidi, b, c); }
        bool GetDeviceIdBySnmp(char16_t* b, std::size_t c) override { return Answer(s_->snmp, b, c); }
        bool GetDeviceIdByStm(char16_t* b, std::size_t c) override { return Answer(s_->stm, b, c); }
    private:
        bool Answer(const Text& t, char16_t* b, std::size_t c) {
            ++s_->asked;
            if (t.empty() || c == 0) return false;
            const std::size_t n = std::min(t.size(), c - 1);
            std::copy_n(t.data(), n, b);
            b[n] = 0;
            return true;
        }
        std::shared_ptr<DeviceIdSources> s_;
    };
    std::unique_ptr<IDeviceIdSource> CreateDeviceIdSource() override { return std::make_unique<FakeDeviceIdSource>(deviceIds); }
    // The colour directory: its entries in order and the profiles by long name.
    Text colorDirectory = u"C:\\windows\\system32\\spool\\drivers\\color";
    std::vector<ColorDirectoryEntry> colorEntries;
    std::map<Text, ColorProfileData> profiles;
    int profileReads = 0;
    Text ColorDirectory() override { return colorDirectory; }
    bool ListColorDirectory(std::vector<ColorDirectoryEntry>& entries) override {
        entries = colorEntries;
        return true;
    }
    bool ReadColorProfile(const Text& path, const std::vector<std::uint32_t>& tags, ColorProfileData& data) override {
        ++profileReads;
        const std::size_t slash = path.find_last_of(u'\\');
        auto it = profiles.find(slash == Text::npos ? path : path.substr(slash + 1));
        if (it == profiles.end() || it->second.header.size() < 128) return false;
        data.header = it->second.header;
        data.tags.clear();
        for (std::uint32_t t : tags) {
            auto tag = it->second.tags.find(t);
            if (tag != it->second.tags.end()) data.tags[t] = tag->second;
        }
        return true;
    }
    Text AnsiToText(const std::string& ansi) override {
        Text t;
        for (unsigned char c : ansi) t.push_back(c);
        return t;
    }
    // The code page of the tests: one byte per character, or with doubleByte two for every
    // character above U+007F (a double-byte code page such as 932).
    bool doubleByte = false;
    std::size_t AnsiByteCount(const char16_t* text, std::size_t count) override {
        std::size_t n = 0;
        for (std::size_t i = 0; i < count; ++i) n += (doubleByte && text[i] > 0x7F) ? 2 : 1;
        return n;
    }
    bool ReadLocaleInfo(bool, std::uint32_t item, Text& value) override {
        auto it = locale.find(item);
        if (it == locale.end()) return false;
        value = it->second;
        return true;
    }
};

}  // namespace kv::driverui::test
