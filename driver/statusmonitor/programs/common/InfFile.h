// CInfFile: the set-up program's reader of the driver's INF file and the model's DAT file.
// The whole file is held in memory, one section is selected, and keys are looked up or walked
// in file order with up to eight comma-separated values each. Repeated keys come one by one
// ("REGPATH", "REGENTER", "KickModule"); double quotes stay in the values.
//
// Format: 8-bit text, lines ended by CR LF. A section starts at a line "[name]" and ends where
// the next "[" stands. A key line is key "=" values; blanks around lines, keys and values and
// empty lines are ignored; a line starting with ";" is a comment. A comma between double
// quotes belongs to the value; a value ends at a comma, a CR or the end of the text; at most
// eight values a line. A lookup matches a line whose key is a prefix of the searched text; an
// empty key matches nothing. Plain C++; the file is read through the file seam on Windows.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The reader's 8-bit line and key text.
using CStmStringA = std::string;

constexpr int kInfValues = 8;

class CInfFile {
public:
    // Where the reader's trace lines go ("CInfFile::Open() success\n" and the like).
    using Log = std::function<void(const char*)>;
    void SetLog(Log log) { m_log = std::move(log); }

#ifdef _WIN32
    // Loads the file and selects the section (the first one for an empty name).
    bool Open(const wchar_t* path, const wchar_t* section);
#endif
    // The same over bytes already read.
    bool OpenText(const uint8_t* data, size_t size, const wchar_t* section);
    // The values of the first line of the section whose key matches.
    bool Read(const wchar_t* key);
    // The next key line from the cursor and its values.
    bool ReadNext(CStmString& key);
    // Mode 0: the section search of Open; mode 1: the key search of Read.
    bool StartPositioning(const wchar_t* text, int mode);
    // Value 1 to 8 of the current entry (empty when absent or out of range).
    const CStmString& Value(int index) const;

private:
    void Trace(const char* text) const {
        if (m_log) m_log(text);
    }
    void ClearValues();
    void ParseValues();
    bool HasBuffer() const { return !m_buffer.empty(); }

    CStmString m_values[kInfValues];
    std::vector<char> m_buffer;  // the file's bytes and a 0 byte
    size_t m_cursor = 0;
    size_t m_sectionStart = 0;
    Log m_log;
};

// The value without surrounding blanks and without one pair of enclosing double quotes.
CStmString StripQuotes(const CStmString& value);
