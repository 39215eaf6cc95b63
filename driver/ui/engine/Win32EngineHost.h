// The Windows form of the engine host: the spooler (GetPrinterW level 2, printer data) and the
// locale functions. The console user's locale is asked of the process user's default locale:
// the impersonation of the console user belongs to the entry points' system services.
#pragma once

#include "driver/ui/engine/EngineHost.h"

namespace kv::driverui {

class Win32EngineHost : public IEngineHost {
public:
    bool GetPrinterInfo(PrinterHandle printer, PrinterInfo& info) override;
    long ReadPrinterData(PrinterHandle printer, const Text& value, std::uint32_t& type,
                        std::vector<std::uint8_t>& data) override;
    long WritePrinterData(PrinterHandle printer, const Text& value, std::uint32_t type, const std::uint8_t* data,
                        std::size_t size) override;
    bool WritePrinterDevMode(const Text& printerName, const std::uint8_t* devMode, std::size_t size) override;
    bool LoadResourceData(const Text& module, std::uint32_t type, std::uint32_t id, std::vector<std::uint8_t>& data) override;
    Text TempDirectory() override;
    bool ReadLocaleInfo(bool consoleUser, std::uint32_t item, Text& value) override;
    std::size_t AnsiByteCount(const char16_t* text, std::size_t count) override;
    int QueryStatusMonitorRecord(const Text& module, const Text& printer, const Text& driver,
                                 StatusMonitorRecord& record) override;
    bool QueryPrintManagerUse(const Text& library, const Text& printer, bool& inUse) override;
    bool GetPrintManagerToolPath(const Text& library, Text& path) override;
    bool CreateGuidText(Text& guid) override;
    std::unique_ptr<IDeviceIdSource> CreateDeviceIdSource() override;
    Text ColorDirectory() override;
    bool ListColorDirectory(std::vector<ColorDirectoryEntry>& entries) override;
    bool ReadColorProfile(const Text& path, const std::vector<std::uint32_t>& tags, ColorProfileData& data) override;
    Text AnsiToText(const std::string& ansi) override;
};

// The process's engine host.
IEngineHost& SystemEngineHost();

}  // namespace kv::driverui
