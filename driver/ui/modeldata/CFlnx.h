// Reader of the driver-information file: the INI-style file, installed with the driver as its
// data file, that names every module and data file of the driver family by key.
//
// Keys are asked by number (FlnxKeys.inc). A value that names a file is a bare file name; the
// reader puts the driver directory (the folder of the driver-information file) in front unless
// the key is a plain value. Missing keys read with the default "Error", so a value that is
// literally "Error" reads as missing. Nothing is logged; results are 1 and 0.
#pragma once

#include <cstdint>

// GetSystemDirectory and GetWindowsDirectory are also macros of the Windows headers: every file
// that declares, defines or calls them sees the same spelling.
#ifdef _WIN32
#include <windows.h>
#endif

#include "driver/ui/modeldata/CReg.h"
#include "driver/ui/modeldata/ModelHost.h"

namespace kv::modeldata {

// Longest path or value the reader keeps, in characters without the terminator.
inline constexpr std::size_t kMaxPathChars = 259;

class CFlnx {
public:
    explicit CFlnx(IModelHost& host);
    virtual ~CFlnx() = default;

    // Binds the reader to a printer; 0 when a name is empty. Binds the registry object to the
    // printer and to the registry-service module (key 58, or 57 in the x86 build) and, with the
    // flag, creates the language manager, handing it the caller's handle of the printer's queue
    // (borrowed, never closed here; null when the caller has none); 1 also when either is missing.
    int Init(const Text& printer, const Text& driver, bool languageManager = false, void* printerHandle = nullptr);
    bool HasLanguageManager() const { return language_ != nullptr; }
    ILanguageManager* LanguageManager() { return language_.get(); }

    // Virtual operations in their declared order.
    virtual Text GetPrinterName() const { return printer_; }                     // 0
    virtual Text GetDriverName() const { return driver_; }                       // 1
    virtual int GetWatermarkFilePath(Text& out);                                  // 2
    virtual int GetUIResourceModulePath(Text& out);                               // 3
    virtual int GetHelpFilePath(Text& out);                                       // 4
    virtual int GetLocalizedHelpFilePath(Text& out);                              // 5
    virtual int GetModelName(Text& out);                                          // 6
    virtual int GetDataFilePath(Text& out);                                       // 7
    virtual int GetDefaultWord(std::uint16_t* out);                               // 8
    virtual int GetUIModulePath(Text& out, bool fullPath);                        // 9
    virtual int GetStatusInfoModulePath(Text& out);                               // 10
    virtual int GetSystemDirectory(Text& out);                                    // 11
    virtual int GetWindowsDirectory(Text& out);                                   // 12
    virtual int GetUtilityModulePath(Text& out);                                  // 13
    virtual int GetStatusReaderProgramName(Text& out);                            // 14
    virtual int GetOutputModulePath(Text& out);                                   // 15

    // The key name of a key number; null for a number that names no key.
    static const char* KeyName(std::uint16_t number);
    // Value of a numbered key of the file (its own section); 0 when missing or "Error".
    static int ReadDriverInfoKey(IModelHost& host, std::uint16_t number, Text& out, const Text& file);
    // flag 0: nothing; else the drive and folder of reference are put in front of path.
    static int PrependDirectory(Text& path, const Text& reference, bool flag);

    int GetKeyPath(std::uint16_t number, Text& out);
    int GetKeyPathFromDataFile(std::uint16_t number, Text& out) { return GetKeyPath(number, out); }
    int GetKeyBaseName(std::uint16_t number, Text& out);
    // kind 0 "OutPutResource", 1 "CfgFileI", 2 "UcfFileI": first key + suffix, then the key.
    int ReadModelFileKey(int kind, Text& out, const Text& file, bool prefix, const Text& suffix);
    int GetDriverDirectory(Text& out);
    int GetModelDataFilePath(Text& out, const Text& suffix = Text());
    int GetUserSettingsFilePath(Text& out, const Text& suffix = Text());
    int GetDataFilesFolder(Text& out);
    int GetUIResModule(Text& out);
    int GetPreviewModule(Text& out);
    int GetHelpFileByLanguage(Text& out);
    int GetUIResPTModule(Text& out);
    int IsUILanguageMatch();
    // Region code: A 1, W 2, J 3, P 4, L and B 5; 0 for anything else. The language manager's
    // region letter (information kind 7) first, then "Region" of section "Region Setting".
    int GetRegion();
    // Information request 3 of the language manager: the two request pointers as a 16-byte
    // request; out1 receives the language id (2 bytes), out2 its name (nameChars characters).
    // E_INVALIDARG for a null argument, E_FAIL without a language manager.
    long GetLanguageInformation(const void* request1, const void* request2, std::uint16_t* out1, char16_t* out2,
                                std::size_t nameChars);

    CReg& Registry() { return reg_; }
    IModelHost& Host() { return host_; }

private:
    int ReadKey(std::uint16_t number, Text& out);             // value as it stands
    int ReadKeyWithDirectory(std::uint16_t number, Text& out);
    int ReadLanguagePair(std::uint16_t primary, Text& out);
    // A language-manager answer (kind 4 or 7) as text; false without a manager or on failure.
    bool LanguageText(int kind, std::size_t maxChars, Text& out);
    bool LanguagePath(const Text& key, Text& out, bool second = false);

    IModelHost& host_;
    CReg reg_;
    Text printer_;
    Text driver_;
    Text modelDataPath_;   // resolved once per device-variant suffix
    Text modelDataSuffix_;
    Text dataFilePath_;    // the driver-information file, resolved once
    std::unique_ptr<ILanguageManager> language_;
};

// The file-name part of a path (after the last backslash, slash or colon).
Text FileNamePart(const Text& path);
// The folder part of a path up to and including its last backslash or slash; empty when none.
Text FolderPart(const Text& path);

}  // namespace kv::modeldata
