// The custom-media parser: the paper-definition file (a property list, by default
// <common app data>\Quintara\KV470\maintenance\PaperDefinition.xml) read once per parser object,
// checked to belong to this model and format, and asked about its media.
//
// Results: 0; -1002 file missing or not loadable; -1003 memory; -1004 UI index out of range;
// -1019 wrong value type, no root dictionary, a print quality other than "Draft", "Normal",
// "Quality"; -1999 no application-data folder, a language code not known, anything unexpected;
// -5001 another model or format version; -5002 a key absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPListArray;
class CPListDictionary;

enum : uint32_t {
    ZULCustomMediaFlag_Hidden = 0x1,     // "UINumber" is 0 or less
    ZULCustomMediaFlag_BaseMedia = 0x2,  // "IsBaseMedia" is set
};

struct stCustomMediaSummary {
    int32_t nMediaNumber;
    int32_t nBaseMediaID;  // a base medium's own number
    uint32_t unFlags;
};
static_assert(sizeof(stCustomMediaSummary) == 12, "the summary is three 32-bit values");

struct stCustomMediaDefinition {
    int32_t nMediaNumber = 0;
    int32_t nBaseMediaID = 0;
    uint32_t unFlags = 0;
    uint32_t unPaperLength = 0;                       // 0 for a base medium
    std::map<int32_t, std::wstring> mapMediaName;     // Windows language id -> name
    std::map<int32_t, std::wstring> mapProfileName;   // quality 1-3 -> colour-profile name
    uint32_t unCutCountParameter = 0;                 // 0 for a base medium
    std::map<int32_t, int32_t> mapBiDAdjustment;      // quality 1-3 -> value
    std::map<int32_t, int32_t> mapPaperFeedAdjustment;
    uint32_t unUINumber = 0;
};
using CustomMediaEntry = stCustomMediaDefinition;

struct CustomMediaDefinition {
    std::wstring wstrDeviceID;
    std::wstring wstrMediaVersion;
    std::map<int32_t, stCustomMediaDefinition> mapMedia;  // by media number
};

class CZULCustomMediaParser {
public:
    CZULCustomMediaParser();
    explicit CZULCustomMediaParser(const std::wstring& path);
    virtual ~CZULCustomMediaParser();
    CZULCustomMediaParser(const CZULCustomMediaParser&) = delete;
    CZULCustomMediaParser& operator=(const CZULCustomMediaParser&) = delete;

    // An empty path means the default file. Once a file has loaded, the parser keeps it.
    virtual void SetFilePath(const std::wstring& path);
    // The number of media; 0 on any failure.
    virtual uint32_t GetMediaCount();
    // The medium at a position of the user-interface order.
    virtual int GetMediaSummary(uint32_t in_unIndex, stCustomMediaSummary& out);
    virtual int GetMediaDefinition(uint32_t in_unIndex, stCustomMediaDefinition& out);
    virtual int GetMediaName(int32_t mediaNumber, int32_t languageId, std::wstring& out);
    virtual int GetICCProfileName(int32_t mediaNumber, int32_t quality, std::wstring& out);
    virtual int GetAllMediaDefinitions(CustomMediaDefinition& out);

    // Uses this text in place of the file (tests and fuzzing); checked as a loaded file is.
    int LoadText(const char* data, size_t size);

private:
    int LoadFile();
    int Check(std::unique_ptr<CPListArray> properties);
    const CPListDictionary& Root() const;
    int MediaDefinitions(const CPListDictionary*& out) const;
    int Medium(int32_t mediaNumber, const CPListDictionary*& out) const;
    int UIOrder() const;
    int Summary(const CPListDictionary& medium, int32_t number, stCustomMediaSummary& out) const;
    int Definition(const CPListDictionary& medium, int32_t number, stCustomMediaDefinition& out) const;
    int MediumAt(uint32_t index, const CPListDictionary*& medium, int32_t& number) const;

    std::wstring m_wstrFilePath;
    std::unique_ptr<CPListArray> m_pProperties;
    // The user-interface order of the kept tree (media number and dictionary), made on first
    // use; the tree does not change while it is kept.
    mutable std::vector<std::pair<int32_t, const CPListDictionary*>> m_uiOrder;
    mutable bool m_uiOrderValid = false;
};

// Whether a "FormatVersion" is one this parser reads: four unsigned decimal numbers separated
// by dots, at least seven characters, the first 0 or 1.
bool CompareFormatVersion(const std::wstring& version);
// A print quality name as its number (1-3), or 0.
int ZULQualityFromName(const std::wstring& name);
