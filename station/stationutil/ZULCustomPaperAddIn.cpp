/*
 * Writes a package of custom papers into the media tables of the registered printers, then
 * installs its colour profiles and definition file on this computer. GetPaperFileID and the AddIn
 * calls run Init first, which loads the definitions and keeps them for later calls. Several
 * printers are handled by one thread each; the threads share the definitions and the printer
 * database but have their own machine connection. AddIn installs the files only if at least one
 * printer took the papers. The extracted folder must last until then, as the profiles are
 * installed from it, and goes with the object.
 */
#include "station/stationutil/ZULCustomPaperAddIn.h"

#include "common/PrinterDBAccessor.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/stationutil/ZULDataArchiver.h"
#include "station/stationutil/ZULMCAccessor.h"

#include <windows.h>
#include <icm.h>
#include <objbase.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <thread>

namespace {
constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;
// Init refuses a package with more custom papers, which keeps the slot numbers in
// AddInPaperDefs2Printer inside the table.
constexpr int kMaxCustomPapers = kZULMediaTableSlots - kZULStandardPaperSlots;  // 7
// Media id written as the end of the table, and the byte it carries at 38.
constexpr uint8_t kEndOfTable = 0xFF;
constexpr int kCutCountOffset = 38;
constexpr int kPaperFeedOffset = 10;
constexpr int kBidiOffsets[3] = {40, 44, 52};  // "Draft", "Normal", "Quality"
constexpr int32_t kFallbackDriverPaperType = 700;

std::wstring ModulePath(int id, int fullPath, int& code) {
    wchar_t buffer[kZULPathBufferSize] = {};
    code = ZULUtilGetModulePath(id, kArchitecture, ZULModuleKind_Data, fullPath, buffer);
    return buffer;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L"\\" + name;
}

// Stores the low 16 bits, low byte first: 300 (0x012C) becomes 2C 01, and -2 becomes FE FF. Higher
// bits are dropped without a check.
void Put16(uint8_t* at, int32_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The error_code form of exists reports failure instead of throwing, so a path that cannot be
// examined counts as missing.
bool PathExists(const std::wstring& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(path), ec);
}
}  // namespace

CZULCustomPaperAddIn::CZULCustomPaperAddIn(const wchar_t* packagePath) {
    if (packagePath) m_strPackagePath = packagePath;
}

// Also clears up after an extraction that failed halfway, because InitPackage sets the path before
// it extracts.
CZULCustomPaperAddIn::~CZULCustomPaperAddIn() {
    if (!m_strExtractedPath.empty()) RemoveFiles(m_strExtractedPath.c_str());
}

// A paper counts as custom when neither bit is set. Base media and hidden ones take no custom slot
// and do not count towards the limit of 7.
bool CZULCustomPaperAddIn::IsCustomPaper(const CustomMediaEntry& entry) {
    return (entry.unFlags & (ZULCustomMediaFlag_Hidden | ZULCustomMediaFlag_BaseMedia)) == 0;
}

// Keeps a profile name inside the extracted folder: "..\a.icm" fails on the separator and
// "C:a.icm" on the colon.
bool CZULCustomPaperAddIn::IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c) != nullptr) return false;
    return true;
}

int CZULCustomPaperAddIn::ReadDefinitions(const std::wstring& path) {
    CZULCustomMediaParser parser;
    if (!path.empty()) parser.SetFilePath(path);
    return parser.GetAllMediaDefinitions(m_definitions);
}

int CZULCustomPaperAddIn::InitPackage() {
    int code = ZULERROR_NO_ERROR;
    const std::wstring temp = ModulePath(ZULDataID_SystemTempDir, ZULPath_Full, code);
    if (code != ZULERROR_NO_ERROR) return code;
    // The folder is named after the package file without its extension: paper.zip goes to the
    // folder paper under the temp folder.
    m_strExtractedPath = Join(temp, std::filesystem::path(m_strPackagePath).stem().wstring());
    {
        CZULDataArchiver archiver;
        code = archiver.Extract(m_strPackagePath, m_strExtractedPath);
        if (code != ZULERROR_NO_ERROR) return code;
    }
    const std::wstring name = ModulePath(ZULDataID_CustomMediaDefFile, ZULPath_NameOnly, code);
    if (code != ZULERROR_NO_ERROR) return code;
    m_strDefinitionFilePath = Join(m_strExtractedPath, name);
    code = ReadDefinitions(m_strDefinitionFilePath);
    if (code != ZULERROR_NO_ERROR) return code;
    m_setBaseProfiles.clear();
    m_setCustomProfiles.clear();
    for (const auto& [number, entry] : m_definitions.mapMedia) {
        // The base flag is tested first: an entry that is both base and hidden counts as base, and
        // one that is just hidden is left out. A profile may end up in both sets, which
        // InstallPaperDefinitionFile makes use of.
        std::set<std::wstring>* target = nullptr;
        if (entry.unFlags & ZULCustomMediaFlag_BaseMedia)
            target = &m_setBaseProfiles;
        else if ((entry.unFlags & ZULCustomMediaFlag_Hidden) == 0)
            target = &m_setCustomProfiles;
        if (!target) continue;
        for (const auto& [quality, profile] : entry.mapProfileName) target->insert(profile);
    }
    // Checked before a printer is touched, so a package with a missing profile is refused as a
    // whole and not after some tables have changed.
    for (const std::wstring& profile : m_setCustomProfiles) {
        // The package names files of its own folder only.
        if (!IsPlainFileName(profile)) {
            ZUL_LOG_W(1, L"%s is not a file name of the package", profile.c_str());
            return ZULERROR_INVALID_TYPE;
        }
        if (!PathExists(Join(m_strExtractedPath, profile))) {
            ZUL_LOG_W(1, L"%s is not exists", profile.c_str());
            return ZULERROR_FILE_NOT_EXISTS;
        }
    }
    return ZULERROR_NO_ERROR;
}

int CZULCustomPaperAddIn::Init() {
    // A filled device ID marks the definitions as loaded, so later calls return at once.
    if (!m_definitions.wstrDeviceID.empty()) return ZULERROR_NO_ERROR;
    int code = ZULERROR_NO_ERROR;
    try {
        code = m_strPackagePath.empty() ? ReadDefinitions(L"") : InitPackage();
        if (code == ZULERROR_NO_ERROR) {
            int custom = 0;
            for (const auto& [number, entry] : m_definitions.mapMedia)
                if (IsCustomPaper(entry)) ++custom;
            if (custom > kMaxCustomPapers) {
                ZULLogCheckBailValue(__FILE__, __LINE__, "nCustomCount <= MCMediaTable_Count - MCStandardPaper_Count", custom);
                code = ZULERROR_INVALID_TYPE;
            }
        }
    } catch (...) {
        code = ZULERROR_SYSTEM;
    }
    // Takes the mark back, since the ID may be filled already when a later check fails; the next
    // call then starts over.
    if (code != ZULERROR_NO_ERROR) m_definitions.wstrDeviceID.clear();
    return code;
}

int CZULCustomPaperAddIn::GetPaperFileID(std::wstring& out) {
    const int code = Init();
    if (code == ZULERROR_NO_ERROR) out = m_definitions.wstrMediaVersion;
    return code;
}

int CZULCustomPaperAddIn::AddInPrinters() {
    int code = Init();
    if (code != ZULERROR_NO_ERROR) return code;
    bool someTook = false;
    return AddInAll(someTook);
}

int CZULCustomPaperAddIn::AddInPrinter(const wchar_t* in_pstrPrinter) {
    int code = Init();
    if (code != ZULERROR_NO_ERROR) return code;
    if (in_pstrPrinter == nullptr) return ZULERROR_PARAMETER;
    int result = ZULERROR_NO_ERROR;
    AddInPaperDefs2Printer(in_pstrPrinter, CPrinterDBAccessor::GetInstance(), &result);
    return result;
}

int CZULCustomPaperAddIn::AddIn(bool& installed) {
    installed = false;
    int code = Init();
    if (code != ZULERROR_NO_ERROR) return code;
    if (m_strExtractedPath.empty()) return -1005;
    bool someTook = false;
    const int result = AddInAll(someTook);
    if (result != ZULERROR_NO_ERROR) ZUL_LOG(1, "AddInAll Error=%d", result);
    // One printer's success is enough to install the files, even if others failed. An install
    // error replaces the printers' result; otherwise the caller can get installed = true together
    // with a printer's error.
    if (someTook) {
        code = InstallPaperDefinitionFile();
        if (code != ZULERROR_NO_ERROR) {
            ZUL_LOG(3, "#%d", code);
            return code;
        }
        installed = true;
    }
    ZUL_LOG(3, "#%d", result);
    return result;
}

int CZULCustomPaperAddIn::AddInAll(bool& someTook) {
    someTook = false;
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    if (db == nullptr) {
        ZUL_LOG(1, "CPrinterDBAccessor::GetInstance Error");
        ZUL_LOG(3, "#%d", 0);
        return ZULERROR_NO_ERROR;
    }
    std::vector<ZULPrinterInfo> printers;
    if (!db->GetPrinterList(printers) || printers.empty()) {
        ZUL_LOG(3, "#%d", -1005);
        return -1005;
    }
    std::vector<int> results;
    std::vector<std::thread> workers;
    try {
        // Both vectors get their room before a thread starts: the threads hold pointers to
        // elements of results, which must not move.
        results.assign(printers.size(), 0);
        workers.reserve(printers.size());
        // i is captured by value, since the loop changes it while threads run. The references stay
        // valid because the function joins the threads before it returns. Each thread writes its
        // own element of results, so these need no lock.
        for (size_t i = 0; i < printers.size(); ++i)
            workers.emplace_back([this, db, &printers, &results, i] {
                AddInPaperDefs2Printer(printers[i].wstrQueueName, db, &results[i]);
            });
    } catch (...) {
        // Threads already started must be joined here too: destroying a joinable std::thread ends
        // the program, and they still use printers and results.
        for (auto& worker : workers) worker.join();
        ZUL_LOG(3, "#%d", ZULERROR_OUT_OF_MEMORY);
        return ZULERROR_OUT_OF_MEMORY;
    }
    for (auto& worker : workers) worker.join();
    // With several failures the last one in list order wins: results of 0, -3001, 0, -3007 return
    // -3007, with someTook true.
    int result = ZULERROR_NO_ERROR;
    for (size_t i = 0; i < printers.size(); ++i) {
        if (results[i] == ZULERROR_NO_ERROR) {
            someTook = true;
        } else {
            ZUL_LOG_W(1, L"custom paper addin error: printer %s:%d", printers[i].wstrQueueName, results[i]);
            result = results[i];
        }
    }
    ZUL_LOG(3, "#%d", result);
    return result;
}

// Also runs as a thread body, so the outcome goes out through out_pResult. It reads the printer's
// table, writes the custom papers from the first slot after the standard ones, ends the table and
// then sets the current paper. An error stops it without undoing the papers already written.
void CZULCustomPaperAddIn::AddInPaperDefs2Printer(const wchar_t* printer, CPrinterDBAccessor* in_pDBAccessor, int* out_pResult) {
    if (out_pResult == nullptr || printer == nullptr) {
        if (out_pResult) *out_pResult = ZULERROR_PARAMETER;
        return;
    }
    if (in_pDBAccessor == nullptr) return;
    *out_pResult = ZULERROR_NO_ERROR;
    CMCAccessor accessor;
    if (!accessor.Open(printer)) {
        *out_pResult = ConvertMCError(MCERROR_NO_RESOURCE);
        ZUL_LOG(3, "#%d", *out_pResult);
        return;
    }
    // Read before the first write, so the templates below come from the table as it was, even when
    // their slot has been overwritten since.
    ZULMediaTable table;
    int code = GetMediaTable(&accessor, table);
    if (code != ZULERROR_NO_ERROR) {
        *out_pResult = code;
        ZUL_LOG(3, "#%d", code);
        return;
    }
    int slot = kZULStandardPaperSlots;
    for (const auto& [number, entry] : m_definitions.mapMedia) {
        if (!IsCustomPaper(entry)) continue;
        // The template supplies the bytes that the definition does not set. A medium already in
        // the printer uses its own entry, a new one that of its base medium. The loops do not stop
        // at a match, so the last matching slot counts. Ids are compared as one byte, the size
        // they have in the table.
        const uint8_t* templateEntry = nullptr;
        for (const auto& item : table)
            if (item.byEntry[0] == static_cast<uint8_t>(number)) templateEntry = item.byEntry;
        if (!templateEntry)
            for (const auto& item : table)
                if (item.byEntry[0] == static_cast<uint8_t>(entry.nBaseMediaID)) templateEntry = item.byEntry;
        if (!templateEntry) {
            ZUL_LOG(1, "Paper#0x%x is not exists", static_cast<unsigned>(entry.nBaseMediaID));
            *out_pResult = ZULERROR_INVALID_TYPE;
            ZUL_LOG(3, "#%d", *out_pResult);
            return;
        }
        code = SetMediaTableEntry(&accessor, static_cast<uint8_t>(number), entry, static_cast<uint8_t>(slot), templateEntry);
        if (code != ZULERROR_NO_ERROR) {
            *out_pResult = code;
            ZUL_LOG(3, "#%d", code);
            return;
        }
        ++slot;
    }
    // The end mark keeps papers of an earlier, longer set from being read: with two custom papers
    // it goes into the third custom slot. With seven the table is full and gets no mark, and
    // GetMediaTable stops after the last slot by itself.
    if (slot < kZULMediaTableSlots) {
        MC_MediaTableRequest request{};
        request.byIndex = static_cast<uint8_t>(slot);
        request.byEntry[0] = kEndOfTable;
        request.byEntry[kCutCountOffset] = 2;
        CMCVariant in, out;
        in.SetData(MCTag_MC_MediaTableRequest, sizeof(request), 1, &request);
        code = accessor.Request(MC_REQ_OP_SET_MEDIATABLE, in, out);
        if (code != MCERROR_NO_ERROR) {
            *out_pResult = ConvertMCError(code);
            ZUL_LOG(3, "#%d", *out_pResult);
            return;
        }
    }
    // The current paper: the first medium (in media-number order) shown to the user.
    const CustomMediaEntry* current = nullptr;
    int32_t paperType = 0;
    // unUINumber is tested as a signed number, so a value with the top bit set counts as not
    // shown. The base flag is not tested, so a base medium can become the current paper.
    for (const auto& [number, entry] : m_definitions.mapMedia)
        if (static_cast<int32_t>(entry.unUINumber) >= 0 && (entry.unFlags & ZULCustomMediaFlag_Hidden) == 0) {
            current = &entry;
            paperType = number;
            break;
        }
    if (current) {
        wchar_t queue[512] = {};
        wcsncpy(queue, printer, 511);
        int length = 0;
        const int index = in_pDBAccessor->FindPrinterIndex(queue);
        if (index >= 0) {
            ZULPrinterInfo info{};
            if (in_pDBAccessor->GetPrinterInfoAt(index, info))
                ZULUtilGetMaxPaperLength(paperType, info.stPrinterSetting.nPaperWidth, &length);
            // The database keeps what the printer search stores: the driver's paper id and the
            // length in hundredths.
            int driverType = -1;
            if (ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitFW, paperType, ZULIdUnitPrinterDriver, &driverType) !=
                    ZULERROR_NO_ERROR ||
                driverType == -1)
                driverType = kFallbackDriverPaperType;
            // && stops at the first failed write, and EndTransaction is told the outcome. A
            // database failure is logged but does not change *out_pResult, so by itself it does
            // not make the printer count as failed.
            in_pDBAccessor->StartTransaction();
            bool stored = in_pDBAccessor->SetPaperType(index, driverType) &&
                          in_pDBAccessor->SetPaperRemain(index, length * 100) &&
                          in_pDBAccessor->SetPaperMaxLen(index, length * 100);
            stored = in_pDBAccessor->EndTransaction(stored) && stored;
            if (!stored) ZULLogCheckBail(__FILE__, __LINE__, "bWrite != false");
        } else {
            ZUL_LOG_W(1, L"not found printer:%s", queue);
        }
        // The printer gets paperType itself, not the driver's id stored in the database. The
        // length is in hundredths in both places, so 30 becomes 3000; it is 0 when the printer was
        // not found.
        MC_PaperExchangeInfo exchange{paperType, length * 100, length * 100};
        CMCVariant in, out;
        in.SetData(MCTag_MC_PaperExchangeInfo, sizeof(exchange), 1, &exchange);
        code = accessor.Request(MC_REQ_ST_SET_EXCHANGEDPAPERINFO, in, out);
        if (code != MCERROR_NO_ERROR) *out_pResult = ConvertMCError(code);
    }
    ZUL_LOG(3, "#%d", *out_pResult);
}

int CZULCustomPaperAddIn::GetMediaTable(CMCAccessor* in_pMachineCtrl, ZULMediaTable& out) {
    if (in_pMachineCtrl == nullptr) return ZULERROR_PARAMETER;
    out.clear();
    // One request per slot, up to the end mark or the last slot. On an error out holds the slots
    // read so far, so the result must be checked before the table is used.
    for (int slot = 0; slot < kZULMediaTableSlots; ++slot) {
        const uint8_t index = static_cast<uint8_t>(slot);
        CMCVariant in, reply;
        in.SetData(MCTag_BYTE, 1, 1, &index);
        const int code = in_pMachineCtrl->Request(MC_REQ_ST_GET_MEDIATABLE, in, reply);
        if (code != MCERROR_NO_ERROR) return ConvertMCError(code);
        if (reply.GetTag() != MCTag_MC_MediaTableInfo || reply.GetData() == nullptr ||
            reply.GetDataSize() < static_cast<size_t>(kZULMediaEntrySize))
            return -1007;
        if (reply.GetData()[0] == kEndOfTable) break;
        ZULMediaTableItem item{};
        item.bySlot = index;
        std::memcpy(item.byEntry, reply.GetData(), kZULMediaEntrySize);
        out.push_back(item);
    }
    return ZULERROR_NO_ERROR;
}

int CZULCustomPaperAddIn::SetMediaTableEntry(CMCAccessor* in_pMachineCtrl, uint8_t mediaId, const CustomMediaEntry& entry,
                                             uint8_t slot, const uint8_t* templateEntry) {
    if (in_pMachineCtrl == nullptr) return ZULERROR_PARAMETER;
    MC_MediaTableRequest request{};
    request.byIndex = slot;
    int code = MakeMediaTableEntry(mediaId, entry, templateEntry, request.byEntry);
    if (code != ZULERROR_NO_ERROR) return code;
    CMCVariant in, out;
    in.SetData(MCTag_MC_MediaTableRequest, sizeof(request), 1, &request);
    code = in_pMachineCtrl->Request(MC_REQ_OP_SET_MEDIATABLE, in, out);
    return code == MCERROR_NO_ERROR ? ZULERROR_NO_ERROR : ConvertMCError(code);
}

int CZULCustomPaperAddIn::MakeMediaTableEntry(uint8_t mediaId, const CustomMediaEntry& entry, const uint8_t* templateEntry,
                                              uint8_t* out112) {
    if (templateEntry == nullptr || out112 == nullptr) return ZULERROR_PARAMETER;
    // Built in a local copy, so out112 is unchanged when a value is missing.
    uint8_t made[kZULMediaEntrySize];
    std::memcpy(made, templateEntry, kZULMediaEntrySize);
    made[0] = mediaId;
    int nPFIndex = 0;
    // The map's keys set the order but are not stored: the first value goes to bytes 10 and 11,
    // the second to 12 and 13. Extra values are ignored; too few fail the check below.
    for (const auto& [key, value] : entry.mapPaperFeedAdjustment) {
        if (nPFIndex == kZULPaperWidthCount) break;
        Put16(made + kPaperFeedOffset + 2 * nPFIndex, value);
        ++nPFIndex;
    }
    if (nPFIndex != kZULPaperWidthCount) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "nPFIndex == MC_PAPER_WIDTH_COUNT", nPFIndex);
        return ZULERROR_INVALID_TYPE;
    }
    made[kCutCountOffset] = static_cast<uint8_t>(entry.unCutCountParameter & 0xFF);
    for (int quality = 1; quality <= 3; ++quality) {
        auto found = entry.mapBiDAdjustment.find(quality);
        if (found == entry.mapBiDAdjustment.end()) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "itBiD != mapBiDAdjustment.end()", quality);
            return ZULERROR_INVALID_TYPE;
        }
        Put16(made + kBidiOffsets[quality - 1], found->second);
    }
    std::memcpy(out112, made, kZULMediaEntrySize);
    return ZULERROR_NO_ERROR;
}

int CZULCustomPaperAddIn::InstallPaperDefinitionFile() {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    // Just the first registered printer is asked which profiles are associated. Without a
    // registered printer nothing is installed, and that counts as success.
    ZULPrinterInfo first{};
    if (db == nullptr || !db->GetPrinterInfoAt(0, first)) {
        ZUL_LOG(1, "no registered printer");
        ZUL_LOG(3, "#%d", 0);
        return ZULERROR_NO_ERROR;
    }
    ENUMTYPEW query{};
    query.dwSize = sizeof(query);
    query.dwVersion = 0x300;
    query.dwFields = ET_DEVICENAME;
    query.pDeviceName = first.wstrQueueName;
    DWORD size = 0, count = 0;
    std::set<std::wstring> associated;
    if (!EnumColorProfilesW(nullptr, &query, nullptr, &size, &count) && size == 0) {
        // No profile is associated: nothing to compare with.
        if (GetLastError() != ERROR_NO_MORE_ITEMS && GetLastError() != ERROR_FILE_NOT_FOUND && count != 0) {
            ZUL_LOG(1, "ICC profiles enumeration:%d", static_cast<int>(GetLastError()));
            ZUL_LOG(3, "#%d", ZULERROR_SYSTEM);
            return ZULERROR_SYSTEM;
        }
    } else if (size > 0) {
        std::vector<BYTE> names;
        try {
            // One extra zero character, so the walk over the names below ends even if the list
            // came without its closing empty string.
            names.assign(size + sizeof(wchar_t), 0);
        } catch (...) {
            return ZULERROR_OUT_OF_MEMORY;
        }
        if (!EnumColorProfilesW(nullptr, &query, names.data(), &size, &count)) {
            ZUL_LOG(1, "ICC profiles enumeration:%d", static_cast<int>(GetLastError()));
            ZUL_LOG(3, "#%d", ZULERROR_SYSTEM);
            return ZULERROR_SYSTEM;
        }
        for (const wchar_t* name = reinterpret_cast<const wchar_t*>(names.data()); *name; name += wcslen(name) + 1)
            associated.insert(name);
    }
    for (const std::wstring& profile : m_setCustomProfiles) {
        // A profile that a base medium also uses and that is already associated is left as
        // installed. Others are removed and installed anew from the package. The removal's result
        // is ignored, because on a first install there is nothing to remove.
        if (m_setBaseProfiles.count(profile) && associated.count(profile)) continue;
        UninstallColorProfileW(nullptr, profile.c_str(), TRUE);
        const std::wstring source = Join(m_strExtractedPath, profile);
        if (!InstallColorProfileW(nullptr, source.c_str())) {
            ZUL_LOG(1, "ICC install error:%d", static_cast<int>(GetLastError()));
            ZUL_LOG(3, "#%d", ZULERROR_SYSTEM);
            return ZULERROR_SYSTEM;
        }
    }
    int code = ZULERROR_NO_ERROR;
    const std::wstring installed = ModulePath(ZULDataID_CustomMediaDefFile, ZULPath_Full, code);
    // The definition file goes in after the profiles, so a failed profile leaves the installed
    // definitions as they were.
    if (code == ZULERROR_NO_ERROR) code = CopyFiles(m_strDefinitionFilePath.c_str(), installed.c_str(), false);
    for (int cache : {ZULDataID_DrvCustomMediaCacheBin, ZULDataID_DrvCustomMediaCacheStr}) {
        // The caches are deleted once the new definition file is in place, and are kept when its
        // copy failed.
        if (code != ZULERROR_NO_ERROR) break;
        const std::wstring path = ModulePath(cache, ZULPath_Full, code);
        if (code == ZULERROR_NO_ERROR) code = RemoveFiles(path.c_str());
    }
    ZUL_LOG(3, "#%d", code);
    return code;
}

int CZULCustomPaperAddIn::CopyFiles(const wchar_t* in_pstrSrcPath, const wchar_t* in_pstrDstPath, bool deleteSource) {
    namespace fs = std::filesystem;
    if (in_pstrSrcPath == nullptr || in_pstrDstPath == nullptr) return ZULERROR_PARAMETER;
    if (!PathExists(in_pstrSrcPath)) {
        ZUL_LOG_W(1, L"\"%s\" not exist", in_pstrSrcPath);
        return ZULERROR_FILE_NOT_EXISTS;
    }
    const fs::path source(in_pstrSrcPath), destination(in_pstrDstPath);
    std::wstring backup;
    int result = ZULERROR_NO_ERROR;
    try {
        if (PathExists(in_pstrDstPath)) {
            std::wstring guid;
            MakeGuidString(guid);
            // The backup sits in the destination's own folder, so the rename stays on one volume
            // and moves no data. The GUID keeps the name from meeting an existing one.
            backup = (destination.parent_path() / guid).wstring();
            fs::rename(destination, backup);
        }
        if (fs::is_directory(source)) {
            fs::create_directory(destination);
            for (const auto& item : fs::directory_iterator(source)) {
                // The destination folder has just been created, so the inner calls find nothing to
                // back up and the restore is left to the outer call.
                result = CopyFiles(item.path().c_str(), (destination / item.path().filename()).c_str(), deleteSource);
                if (result != ZULERROR_NO_ERROR) break;
            }
        } else {
            fs::copy_file(source, destination, fs::copy_options::none);
        }
        if (result == ZULERROR_NO_ERROR && deleteSource) result = RemoveFiles(in_pstrSrcPath);
    } catch (const std::exception& e) {
        ZUL_LOG(1, "%s", e.what());
        result = ZULERROR_SYSTEM;
    } catch (...) {
        ZUL_LOG(1, "Fatal error occured.");
        result = ZULERROR_SYSTEM;
    }
    // On success the backup is removed, and a failure to do so does not spoil the finished copy.
    // On failure the partial destination is cleared first, because renaming onto an existing
    // folder can fail.
    if (!backup.empty()) {
        try {
            if (result == ZULERROR_NO_ERROR) {
                RemoveFiles(backup.c_str());
            } else {
                std::error_code ec;
                fs::remove_all(destination, ec);
                fs::rename(backup, destination);
            }
        } catch (const std::exception& e) {
            ZUL_LOG(1, "%s", e.what());
        }
    }
    return result;
}

int CZULCustomPaperAddIn::RemoveFiles(const wchar_t* in_pstrPath) {
    if (in_pstrPath == nullptr) return ZULERROR_PARAMETER;
    // Nothing to remove counts as success, so caches that were not created yet do not stop an
    // install.
    if (!PathExists(in_pstrPath)) return ZULERROR_NO_ERROR;
    try {
        std::filesystem::remove_all(std::filesystem::path(in_pstrPath));
    } catch (...) {
        // What cannot be deleted now, such as a file in use, is marked for removal at the next
        // restart; if Windows accepts that, the result is success too.
        if (!MoveFileExW(in_pstrPath, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            ZUL_LOG_W(1, L"%s Remove error:%d", in_pstrPath, static_cast<int>(GetLastError()));
            return -1016;
        }
    }
    return ZULERROR_NO_ERROR;
}

int CZULCustomPaperAddIn::MakeGuidString(std::wstring& out) {
    GUID guid{};
    CoCreateGuid(&guid);
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 63);
    out = text;
    return ZULERROR_NO_ERROR;
}

// The listed codes map by subtracting 1900: -1101 gives -3001 and -1113 gives -3013. Other values
// end as ZULERROR_SYSTEM, success included, so callers test for MCERROR_NO_ERROR before
// converting.
int CZULCustomPaperAddIn::ConvertMCError(int mcResult) {
    switch (mcResult) {
    case -1101: return -3001;
    case -1102: return -3002;
    case -1104: return -3004;
    case -1105: return -3005;
    case -1106: return -3006;
    case -1107: return -3007;
    case -1108: return -3008;
    case -1109: return -3009;
    case -1110: return -3010;
    case -1111: return -3011;
    case -1112: return -3012;
    case -1113: return -3013;
    default: return ZULERROR_SYSTEM;
    }
}
