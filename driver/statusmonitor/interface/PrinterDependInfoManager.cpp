#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

template <typename F>
F Bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The getter's table: the size and count first, then the rows into exactly that size. Empty on
// any failure or when the size does not hold the count's rows.
template <typename Row>
bool FetchTable(HMODULE module, const char* name, std::vector<Row>& out, uint32_t* bytes = nullptr,
                int32_t* rows = nullptr) {
    out.clear();
    auto get = Bind<PFN_STM_TABLE>(module, name);
    if (get == nullptr) return false;
    uint32_t size = 0;
    int32_t count = 0;
    if (get(nullptr, &size, &count) != 1 || size == 0 || size % sizeof(Row) != 0 || size > (1u << 24)) return false;
    std::vector<Row> table(size / sizeof(Row));
    uint32_t size2 = size;
    int32_t count2 = 0;
    if (get(table.data(), &size2, &count2) != 1) return false;
    if (count2 < 0 || static_cast<size_t>(count2) > table.size()) count2 = static_cast<int32_t>(table.size());
    out = std::move(table);
    if (bytes) *bytes = size;
    if (rows) *rows = count2;
    return true;
}

int32_t Constant(HMODULE module, const char* name, int32_t fallback) {
    auto get = Bind<PFN_STM_CONSTANT>(module, name);
    return get ? get() : fallback;
}

std::mutex g_managerLock;
// Made once and never destroyed: nothing is freed under the loader lock when the process ends.
CPrinterDependInfoManager* g_manager = nullptr;

}  // namespace

CPrinterDependInfoManager::~CPrinterDependInfoManager() {
    // The bit functions point into the module: cleared before it goes.
    m_tables = CPrinterDependTables{};
    m_hModule.reset();
}

bool CPrinterDependInfoManager::Load(const wchar_t* modulePath) {
    if (m_hModule) return true;
    if (modulePath == nullptr || *modulePath == 0) return false;
    m_hModule.reset(LoadLibraryExW(modulePath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_hModule) return false;
    const HMODULE module = m_hModule.get();
    CPrinterDependTables& t = m_tables;
    FetchTable(module, "GetStatusCode", t.statusCode, &t.statusCodeBytes, &t.statusCodeCount);
    FetchTable(module, "GetStatusInfo", t.statusInfo);
    t.hasPrinterBmp = FetchTable(module, "GetPrinterBmpTable", t.printerBmp);
    FetchTable(module, "GetColorNotifyTable", t.colorNotify);
    FetchTable(module, "GetCartColorCode", t.cartColorCode);
    FetchTable(module, "GetCsicCheck", t.csicCheck);
    FetchTable(module, "GetInkStatusInfo", t.inkStatusInfo);
    FetchTable(module, "GetMonitorSettingInfo", t.monitorSetting);
    FetchTable(module, "GetInkConditionIDTable", t.inkConditionId);
    FetchTable(module, "GetInkErrReportIDTable", t.inkErrReportId);
    FetchTable(module, "GetInkWrnReportIDTable", t.inkWrnReportId);
    FetchTable(module, "GetInkCartTable", t.inkCart);
    FetchTable(module, "GetInkCsicCartTable", t.inkCsicCart);
    FetchTable(module, "GetInkIOCartSxTable", t.inkIOCartSx);
    FetchTable(module, "GetInkIOCartTable", t.inkIOCart);
    t.printerTypeId = Constant(module, "GetPrinterTypeID", 0);
    t.countryId = Constant(module, "GetCountryID", 0);
    t.paperPathInfoTypeId = Constant(module, "GetPaperPathInfoTypeID", -1);
    t.printerModel = Constant(module, "GetPrinterModel", 0);
    using PFN_SELECT = int32_t (*)(int32_t*, int32_t*);
    if (auto select = Bind<PFN_SELECT>(module, "GetInkSelectNumber")) select(&t.inkSelectNumber[0], &t.inkSelectNumber[1]);
    if (auto fixed = Bind<PFN_STM_FIXED>(module, "GetCheckBeforePrintingTable")) {
        int32_t values[kCheckBeforePrintingBytes / 4] = {};
        if (fixed(values) == 1) std::memcpy(t.checkBeforePrinting, values, sizeof(t.checkBeforePrinting));
    }
    if (auto fixed = Bind<PFN_STM_FIXED>(module, "GetCompileSw")) {
        int32_t values[kCompileSwBytes / 4] = {};
        if (fixed(values) == 1) std::memcpy(t.compileSw, values, sizeof(t.compileSw));
    }
    t.inkCount = Constant(module, "GetInkCount", 0);
    t.inkCountMax = Constant(module, "GetInkCountMax", 0);
    t.inkCountRemain = Constant(module, "GetInkCountRemain", 0);
    t.inkGrayOut = Constant(module, "GetInkGrayOut", 25);
    t.rcAllColor = Constant(module, "RCALLCOLOR", 0);
    t.getW3rdParty = Bind<PFN_STM_BITS>(module, "GETW3RDPARTY");
    t.getWRefilled = Bind<PFN_STM_BITS>(module, "GETWREFILLED");
    t.getWRcMask = Bind<PFN_STM_BITS>(module, "GETWRCMASK");
    return true;
}

CPrinterDependInfoManager* GetPrinterDependInfoManager(const wchar_t* modulePath) {
    std::lock_guard<std::mutex> lock(g_managerLock);
    if (g_manager == nullptr) {
        auto manager = std::make_unique<CPrinterDependInfoManager>();
        if (!manager->Load(modulePath)) return nullptr;
        g_manager = manager.release();
    }
    return g_manager;
}

int32_t CPrinterDependInfoManager::RcAllColor() const {
    if (!m_hModule) return 0;
    const auto rcAllColor = Bind<PFN_STM_CONSTANT>(m_hModule.get(), "RCALLCOLOR");
    return rcAllColor != nullptr ? rcAllColor() : 0;
}

int32_t GetRcAllColor() {
    const CPrinterDependInfoManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_managerLock);
        manager = g_manager;
    }
    return manager != nullptr ? manager->RcAllColor() : 0;
}
