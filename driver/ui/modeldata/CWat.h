// CWat: the watermarks of a printer's driver, kept in two files: the main watermark file (the
// built-in text watermarks made from the UI resource module, then a copy of the user ones) and
// the user watermark file beside it. Second base of the model-data aggregate; CCfgDat is its
// virtual base. A model whose first capability word has bit 0x80 has no watermarks.
//
// Files (little-endian): an 18-byte header (language id, version 0x00010000, built-in count,
// user count, user capacity) and 1496-byte records. Both are written whole through a temporary
// file that replaces them.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/ui/modeldata/CCfgDat.h"

namespace kv::modeldata {

inline constexpr std::uint32_t kWatVersion = 0x00010000;
inline constexpr std::size_t kWatHeaderSize = 18;
inline constexpr std::size_t kWatRecordSize = 1496;

// Texts of the UI resource module the built-in watermarks come from.
enum WatermarkString : std::uint32_t {
    kWatStringCount = 16090,     // number of built-in watermarks (decimal)
    kWatStringColours = 16091,   // one colour letter per built-in watermark
    kWatStringText = 16020,      // + i: the text of built-in watermark i
    kWatStringName = 16100,      // + i: its display name
    kWatStringFile = 16120,      // + i: the file name of its image
};

class CWat : public virtual CCfgDat {
public:
    explicit CWat(IModelHost& host) : CCfgDat(host) {}

    virtual int Save();                                                   // 0
    int GetTotalCount(std::uint32_t* out);                                // 1
    int GetBuiltInCount(std::uint32_t* out);                              // 2
    int GetUserCount(std::uint32_t* out);                                 // 3
    int GetUserCapacity(std::uint32_t* out);                              // 4
    int GetWatermarkName(std::uint32_t i, char16_t* out, std::size_t capacity);        // 5
    int GetWatermarkImagePath(std::uint32_t i, char16_t* out, std::size_t capacity);   // 6
    int GetWatermarkSecondPath(std::uint32_t i, char16_t* out, std::size_t capacity);  // 7
    int GetWatermarkValue06(std::uint32_t i, std::uint32_t* out);         // 8
    int GetWatermarkTextId(std::uint32_t i, std::uint32_t* out);          // 9
    int GetWatermarkColour(std::uint32_t i, void* out, std::size_t size); // 10
    int GetWatermarkValue1B8(std::uint32_t i, std::int32_t* out);         // 11
    int GetWatermarkValue07A(std::uint32_t i, std::int32_t* out);         // 12
    int GetWatermarkBlock(std::uint32_t i, void* out, std::size_t size);  // 13
    int GetWatermarkValue1AA(std::uint32_t i, std::int32_t* out);         // 14
    int GetWatermarkValue07C(std::uint32_t i, std::uint32_t* out);        // 15
    int GetWatermarkRecord(std::uint32_t i, void* out, std::size_t size); // 16
    int GetWatermarkAspect(std::uint32_t i, std::uint32_t* out);          // 17
    int SetUserCount(const std::uint32_t* in);                            // 18
    int SetWatermarkValue07A(std::uint32_t i, const std::int16_t* in);    // 19
    int SetWatermarkBlock(std::uint32_t i, const void* in, std::size_t size);  // 20
    int SetWatermarkValue1AA(std::uint32_t i, const std::int16_t* in);    // 21
    int SetWatermarkValue07C(std::uint32_t i, const std::uint16_t* in);   // 22
    int SetTotalCount(const std::uint32_t* in);                           // 23
    int SetWatermarkRecord(std::uint32_t i, const void* in, std::size_t size); // 24
    int SetWatermarkAspect(std::uint32_t i, const std::uint16_t* in);     // 25
    std::uint8_t* GetRecordBlock();                                       // 26
    int ReplaceRecordBlock(const void* in, std::size_t size);             // 27
    int CreateWatermarkImage(std::uint32_t i);                            // 28
    int CreateAllImages();                                                // 29

    int LoadWatermarks();
    int EnsureWatLoaded() { return !header_.empty() ? 1 : LoadWatermarks(); }
    // The aspect of a record's image (width x 100 / height; 0 when it cannot be read or its
    // height is 0), making the image first when it is missing and the record has a text.
    std::uint16_t CreateTextWatermarkFile(std::uint8_t* record, std::uint32_t index);

    // The user file beside the main one: a base name with a dot gives the text after the first
    // dot as the user file's base name; otherwise both are the same file.
    static Text UserFilePath(const Text& mainPath);
    // Width x 100 / height of a BMP image (information or core header); 0 when it is none or its
    // height is 0.
    static std::uint16_t BitmapAspect(const std::vector<std::uint8_t>& file);

    const Text& MainPath() const { return mainPath_; }
    const Text& UserPath() const { return userPath_; }

private:
    std::uint8_t* Record(std::uint32_t i);
    int SetWord(std::uint32_t i, std::size_t off, std::uint16_t v);
    bool CreateMainFile();
    bool CreateUserFile(const std::vector<std::uint8_t>& userRecords, std::uint32_t count);
    bool ReadFiles();
    bool WriteMainFile();
    bool WriteUserFile();
    std::vector<std::uint8_t> HeaderBytes(std::uint16_t language, std::uint32_t builtIn) const;

    std::uint32_t total_ = 0, builtIn_ = 0, user_ = 0, capacity_ = 0;
    std::uint16_t language_ = 0;
    std::vector<std::uint8_t> header_;   // empty: not loaded
    std::vector<std::uint8_t> records_;
    Text mainPath_, resourcePath_, userPath_;
};

}  // namespace kv::modeldata
