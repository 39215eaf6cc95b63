// CStmParam: the options the status module hands to its companion programs (status-window
// launcher, tray icon) in a parameter file instead of a long command line: UTF-16 little-endian
// without byte-order mark, one option a line, each line ended by a single line feed, the
// options in a fixed order ("/P \"name\"\n" ... "/MON\n"). The lines are built in every build;
// the file is written on Windows, through the file seam.
//
// A text holding a double quote, a carriage return or a line feed would end its option early
// and let the rest of the text read as further options; such a block is refused (no line is
// built, nothing written).
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kStmParamLineMax = 275;  // characters of one line, its line feed included

class CStmParam {
public:
    CStmParam() { Clear(); }

    // Every text empty; every flag, number and the window-text pointer 0.
    void Clear();

    // The lines in file order, each with its line feed; false (no line) when a line passes 275
    // characters or a text holds '"', '\r' or '\n'.
    bool FormatLines(std::vector<std::wstring>& lines) const;
    // The file's bytes: UTF-16 little-endian, no byte-order mark.
    bool FormatFile(std::vector<uint8_t>& bytes) const;

#ifdef _WIN32
    // A unique empty file in the temporary folder (".\" without one); its name kept without the
    // folder. False (name empty) when no file could be made.
    bool CreateParamFileName();
    // Writes folder + name in the format above; false when the path passes 260 characters, a
    // line does not fit or a text is refused, or a write fails (the part written stays).
    bool WriteParamFile();
    // Deletes the name as passed when it opens, else folder + name; false when neither does.
    bool DeleteParamFile(const wchar_t* name);
#endif

    // ---- The reading side (the status-monitor programs; driver/statusmonitor/programs/common).
    // The n-th key and value of m_strOption (the option syntax of OptionScanner.h): the value's
    // length, -1 when there is none.
    int GetOption(int n, CStmString& key, CStmString& value) const;
    // Stores one option by its key (ASCII case ignored); unknown keys are ignored.
    void ParseParam(const wchar_t* key, const wchar_t* value);
    // Every option of m_strOption through ParseParam; the last "/FU" names m_strParamFile.
    void ParseOptionText();
#ifdef _WIN32
    // The command line, then the parameter file it names (read, parsed, deleted unless "/EF"),
    // then the driver and port from the printer and the model ID from the driver key.
    void ParseCommandLine(const wchar_t* commandLine);
#endif

    CStmString m_strTempFolder;  // with trailing backslash
    uint32_t m_bR, m_bS, m_bE, m_bC, m_bU;
    CStmString m_strPrinter;  // "/P"
    CStmString m_strDriver;   // "/D"
    CStmString m_strPort;     // "/O"
    CStmString m_strModelId;  // "/M"
    CStmString m_strFurther1;
    CStmString m_strParamFile;  // relative to the folder
    CStmString m_strJobId;      // "/J"
    CStmString m_strCsicJobId;  // "/JI"
    CStmString m_strQYM;        // "/QYM"
    uint32_t m_bI;
    uint32_t m_nFurther1;
    uint32_t m_bSPL;
    const wchar_t* m_pszHwnd;  // "/HWND"; not owned, may be null
    uint32_t m_bDP, m_bA;
    CStmString m_strT, m_strL, m_strN, m_strIC, m_strCN, m_strWPB;
    uint32_t m_bASMRT, m_bMA, m_bWA;
    CStmString m_strTC;
    uint32_t m_bPPOP;
    CStmString m_strX, m_strPS;
    uint32_t m_bBSR;
    CStmString m_strRP;
    uint32_t m_bTD, m_bPR, m_bMON;
    uint32_t m_nFurther2;
    uint32_t m_bPN;
    CStmString m_strFurther2;

    // Read by the programs only.
    CStmString m_strOption;      // the text GetOption walks
    CStmString m_strEPM;         // "/EPM"
    uint32_t m_nEF;              // "/EF": 1 "HKCU", 2 "HKLM", else 0; non-zero keeps the file
    uint64_t m_qwHwnd;           // "/HWND" read as a decimal number
    uint32_t m_bZM;              // "/ZM"
    CStmString m_strVif;         // "/V": the driver data file
    CStmString m_strQYT;         // "/QYT": the target key whose "Name" replaced the printer
    int m_nParamFileDepth;       // parameter files read so far (nested "/FU" are bounded)
};

#ifdef _WIN32
// A one-shot temporary file: a unique name in the temporary folder, written once (through the
// file seam), deleted by its owner. An attached global memory block goes with the name.
class CTempFile {
public:
    CTempFile() = default;
    ~CTempFile() { Release(); }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Closes a held handle, frees the old name and takes a new unique one; false when none.
    bool CreateName();
    // False for no bytes or no out count; a new name, the bytes written; a failed write closes
    // and deletes the file. WriteFile's result.
    bool Write(const void* data, DWORD size, DWORD* written);
    // True when there is no file or it was deleted.
    bool Delete();
    void CloseHandle();
    void FreeName();
    void Release();
    // The block is freed (GlobalFree) with the name.
    void Attach(HGLOBAL block, SIZE_T size);
    const wchar_t* Name() const { return m_name.empty() ? nullptr : m_name.c_str(); }
    // The whole file (opened for reading, shared read, existing only) and two zero bytes; false
    // when it does not open or the read gives less than its size.
    static bool Read(const wchar_t* path, std::vector<uint8_t>& bytes);

private:
    kv::platform::UniqueHandle m_hFile;
    std::wstring m_name;
    kv::platform::UniqueGlobal m_hBlock;
    SIZE_T m_nBlock = 0;
};
#endif
