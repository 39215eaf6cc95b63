// The custom paper add-in: the papers of a custom paper package (a ".paper" zip holding the
// paper definition file and its colour profiles) written into the media tables of the registered
// printers, their current paper set, and the package's definition file and profiles installed so
// the driver reads them. Without a package it works on the installed definition file (its paper
// file id; its papers written into one newly registered printer).
//
// A printer's media table has 10 slots; slots 0 to 2 hold the standard papers and are never
// written here, so a package holds at most 7 custom papers (slots 3 to 9).
#pragma once

#include "common/ZULCustomMediaParser.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CMCAccessor;
class CPrinterDBAccessor;

constexpr int kZULMediaTableSlots = 10;
constexpr int kZULStandardPaperSlots = 3;
constexpr int kZULPaperWidthCount = 7;
constexpr int kZULMediaEntrySize = 112;

// One slot of a printer's media table as read: slot index, then the 112-byte entry.
struct ZULMediaTableItem {
    uint8_t bySlot;
    uint8_t byEntry[kZULMediaEntrySize];
};
using ZULMediaTable = std::vector<ZULMediaTableItem>;

class CZULCustomPaperAddIn {
public:
    // packagePath: the ".paper" package, or null (the installed definition file).
    explicit CZULCustomPaperAddIn(const wchar_t* packagePath = nullptr);
    // Removes the extracted package folder.
    virtual ~CZULCustomPaperAddIn();
    CZULCustomPaperAddIn(const CZULCustomPaperAddIn&) = delete;
    CZULCustomPaperAddIn& operator=(const CZULCustomPaperAddIn&) = delete;

    // The definition file's "MediaVersion".
    virtual int GetPaperFileID(std::wstring& out);
    // Writes the papers into every registered printer; installs nothing.
    virtual int AddInPrinters();
    // Writes the papers into one printer (the process's registered-printer database).
    virtual int AddInPrinter(const wchar_t* in_pstrPrinter);
    // The whole road: every printer, then (when one took the papers) profiles, definition file,
    // driver caches. installed: the definition file and profiles were installed.
    virtual int AddIn(bool& installed);

    // Extracts the package (once) and reads its definitions.
    virtual int Init();
    // One worker thread per registered printer; someTook: at least one printer took the papers.
    virtual int AddInAll(bool& someTook);
    virtual void AddInPaperDefs2Printer(const wchar_t* printer, CPrinterDBAccessor* in_pDBAccessor, int* out_pResult);
    virtual int SetMediaTableEntry(CMCAccessor* in_pMachineCtrl, uint8_t mediaId, const CustomMediaEntry& entry,
                                   uint8_t slot, const uint8_t* templateEntry);
    virtual int InstallPaperDefinitionFile();
    virtual int GetMediaTable(CMCAccessor* in_pMachineCtrl, ZULMediaTable& out);
    virtual int MakeMediaTableEntry(uint8_t mediaId, const CustomMediaEntry& entry, const uint8_t* templateEntry,
                                    uint8_t* out112);

    static int CopyFiles(const wchar_t* in_pstrSrcPath, const wchar_t* in_pstrDstPath, bool deleteSource);
    static int RemoveFiles(const wchar_t* in_pstrPath);
    static int MakeGuidString(std::wstring& out);
    static int ConvertMCError(int mcResult);
    // A profile name a package may name: a plain file name (no folder, drive or stream, not "."
    // or ".."), so that it stays inside the extraction folder.
    static bool IsPlainFileName(const std::wstring& name);
    // A custom paper: neither hidden nor a base medium.
    static bool IsCustomPaper(const CustomMediaEntry& entry);

    // Tests: the definitions read.
    const CustomMediaDefinition& Definitions() const { return m_definitions; }
    const std::wstring& ExtractedPath() const { return m_strExtractedPath; }

private:
    int InitPackage();
    int ReadDefinitions(const std::wstring& path);

    std::wstring m_strPackagePath;
    std::wstring m_strDefinitionFilePath;
    std::wstring m_strExtractedPath;
    CustomMediaDefinition m_definitions;
    std::set<std::wstring> m_setCustomProfiles;
    std::set<std::wstring> m_setBaseProfiles;
};
