// Settings into display texts: for each of 38 setting items a label and a value text, for the
// current settings (source -1) or for a stored favourite (source 0 and up, its DEVMODE copy), so
// that the two can be shown side by side. Texts come from a text source (the language module of
// the resource set on Windows); values from the private DEVMODE's fields and the model data.
// Plain C++; the date of a favourite goes through a formatter that the Windows build supplies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kv::driverui {

class CData;

// Where the display strings come from: true with the text, false when the string is missing.
class ISettingTextSource {
public:
    virtual ~ISettingTextSource() = default;
    virtual bool LoadText(int id, std::u16string& out) = 0;
};

class CSettingText {
public:
    static constexpr std::size_t kTextChars = 256;  // every text is cut to 255 characters
    static constexpr int kHeadingFirst = 1000;

    struct Item {
        int id;
        int label;
        bool shown;  // rows 1 to 3 are not shown in comparison lists
    };
    static const std::array<Item, 38>& Items();

    // A favourite's creation time (SYSTEMTIME words) in the settings' language; false when it
    // cannot be formatted.
    using DateTimeFormatter = std::function<bool(const std::uint16_t time[8], std::uint16_t language, std::u16string& out)>;

    CSettingText(ISettingTextSource* texts, CData* data);

    // 1 with a text, 0 without a text source or when the string is missing.
    int LoadText(int id, std::u16string& out);
    // The item's label (headings between "<" and ">"); 0 when the id is not in the table.
    int GetItemLabel(int item, std::u16string& out, bool* shown);
    // 1 with a text, 0 when the item has no value for the source (the caller shows "-").
    int GetValueText(int item, int source, std::u16string& out);
    // 1100 + the name number of the media record with that media id (record 0 when none).
    int GetMediaTypeTextId(std::uint32_t mediaId, int* id);
    // The date, a blank and the time of a favourite (its SYSTEMTIME words).
    int FormatDateTime(const std::uint16_t time[8], std::u16string& out);
    void SetDateTimeFormatter(DateTimeFormatter f) { m_formatter = std::move(f); }

    // The value routine's string id of an item (17032 "Unknown" when it answers without a match);
    // 0 when the item has no value. Exposed for tests of the rules that give string ids.
    int ValueStringId(int item, int source, int* id);
    // Gamma g (gamma x 100) as "1.8", "2.2", "1.05": the whole part, the separator and the
    // fraction's digits without a trailing zero.
    static std::u16string FormatGamma(int g, std::u16string separator);

private:
    struct Values;
    bool Read(int source, Values& v);
    int PaperSourceText(const Values& v, std::u16string& out);
    int PaperSizeText(int code, const Values& v, std::u16string& out);
    int GammaText(int source, std::u16string& out);
    int StampText(const Values& v, std::u16string& out);

    ISettingTextSource* m_texts;
    CData* m_data;
    DateTimeFormatter m_formatter;
};

#ifdef _WIN32
// The Windows date formatter: GetDateFormatW and GetTimeFormatW of the language's locale with
// its default formats (LOCALE_NOUSEROVERRIDE), each measured first.
bool FormatSettingsDateTime(const std::uint16_t time[8], std::uint16_t language, std::u16string& out);
#endif

}  // namespace kv::driverui
