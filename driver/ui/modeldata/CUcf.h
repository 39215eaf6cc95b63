// CUcf: the user-settings file of a printer's driver: favourites (named sets of print settings,
// each beginning with a whole DEVMODE), user-defined papers and the table of short keys for long
// colour-profile file names. First base of the model-data aggregate; CCfgDat is its virtual base.
//
// File (little-endian): a 16-byte header (version 0x1003, 0, favourite record size 2064, count,
// user-paper record size 192, count, 0), the favourite records, the user-paper records, a u32
// count of file-name records and the 552-byte file-name records. The counts of the header are
// the counts the file holds; the reader takes at most the model's capacities of them, and at most
// as many file-name records as the file's remaining bytes hold. The file is written whole,
// through a temporary file that replaces it.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/ui/modeldata/CCfgDat.h"

namespace kv::modeldata {

inline constexpr std::uint16_t kUcfVersion = 0x1003;
inline constexpr std::size_t kUcfHeaderSize = 16;
inline constexpr std::size_t kFavoriteSize = 2064;
inline constexpr std::size_t kUserPaperSize = 192;
inline constexpr std::size_t kFileNameRecordSize = 552;
inline constexpr std::uint16_t kRecordInUse = 2;
inline constexpr std::uint16_t kRecordFree = 3;
inline constexpr std::uint16_t kFirstUserCode = 0x300;

// What a user paper is made from (AddUserPaper).
struct UserPaperRequest {
    Text name;              // at most 64 characters
    std::int16_t unit = 1;  // 1: sizes in 0.1 mm; else 0.01 inch; bit 1: the width snaps to a roll
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class CUcf : public virtual CCfgDat {
public:
    explicit CUcf(IModelHost& host) : CCfgDat(host) {}

    // Virtual operations in their declared order (the accessors of UcfOps.inc fill the rest).
    virtual int Save(int flag);                     // 0
    virtual int EnsureUcfLoaded();                  // 1
    virtual int GetFavoriteCount(std::uint32_t* out);   // 11
    virtual int GetUserPaperCount(std::uint32_t* out);  // 12
    int GetUserPaperExtent(std::uint16_t index, void* out, std::size_t size);  // 15: width snapped
    int CompareFavoriteDevMode(std::uint16_t index, const void* block, std::size_t size);  // 28
    int SetFavoriteCount(const std::uint32_t* in);   // 44
    int SetUserPaperCount(const std::uint32_t* in);  // 49
    int RemoveUserPaper(std::uint16_t index);        // 98
    int Reload();                                    // 99
    int DeleteUserPaperByCode(std::int16_t code);    // 100

#define KV_UCF_DECL_Flag(name, record, off, ty) \
    int name(std::uint16_t i, std::uint32_t mask) { return FlagAt(Kind::record, i, off, CfgType::ty, mask); }
#define KV_UCF_DECL_Value(name, record, off, ty) \
    int name(std::uint16_t i, CfgOut<CfgType::ty>::type* out) { \
        std::uint32_t v; if (!ValueAt(Kind::record, i, off, CfgType::ty, &v)) return 0; \
        *out = static_cast<CfgOut<CfgType::ty>::type>(v); return 1; }
#define KV_UCF_DECL_Set(name, record, off, ty) \
    int name(std::uint16_t i, const CfgRaw<CfgType::ty>::type* in) { return PutAt(Kind::record, i, off, in, sizeof *in); }
#define KV_UCF_DECL_Get(name, record, off, ty) \
    int name(std::uint16_t i, void* out, std::size_t size) { return GetAt(Kind::record, i, off, BlockSize(BlockType::ty), out, size); }
#define KV_UCF_DECL_Put(name, record, off, ty) \
    int name(std::uint16_t i, const void* in, std::size_t size) { \
        return size == BlockSize(BlockType::ty) ? PutAt(Kind::record, i, off, in, size) : 0; }
#define KV_UCF_DECL_TextGet(name, record, off, ty) \
    int name(std::uint16_t i, char16_t* out, std::size_t capacity) { return TextGetAt(Kind::record, i, off, TextLength(TextType::ty), out, capacity); }
#define KV_UCF_DECL_TextSet(name, record, off, ty) \
    int name(std::uint16_t i, const char16_t* in) { return TextSetAt(Kind::record, i, off, TextLength(TextType::ty), in); }
#define KV_UCF_FIELD(op, name, kind, record, off, ty) KV_UCF_DECL_##kind(name, record, off, ty)
#include "driver/ui/modeldata/UcfOps.inc"

    // Direct operations.
    int Load();
    // 1 stored, 2 the name exists and flags bit 0 (overwrite) is clear, 3 the list is full, 0 bad
    // arguments. record: the favourite's 2064-byte record (its DEVMODE at 0).
    int AddFavorite(const Text& name, const Text& text, const std::uint8_t* record, std::uint32_t* code, std::uint32_t flags);
    // positions count from the end of the list, ascending; 1.
    int DeleteFavorites(const std::uint16_t* positions, std::size_t n);
    int FindFavoriteByName(const Text& name);
    // 1 stored, 2 exists and not overwrite, 3 full, 0 bad arguments.
    int AddUserPaper(const UserPaperRequest& paper, std::uint32_t overwrite, bool roll, std::uint32_t extraBits);
    int FindUserPaperByName(const Text& name);
    int GetShortFileName(const Text& longName, Text& key);
    int GetLongFileName(const Text& key, Text& longName);

    std::uint16_t UcfVersion() const { return version_; }
    const Text& UcfPath() const { return path_; }

protected:
    enum class Kind { Favorite, Paper };
    enum class BlockType { B8, B16, B192, B1016 };
    enum class TextType { Text16, Text64, Text256 };
    static constexpr std::size_t BlockSize(BlockType t) {
        return t == BlockType::B8 ? 8 : t == BlockType::B16 ? 16 : t == BlockType::B192 ? 192 : 1016;
    }
    static constexpr std::size_t TextLength(TextType t) { return t == TextType::Text16 ? 16 : t == TextType::Text64 ? 64 : 256; }

private:
    std::uint8_t* RecordAt(Kind kind, std::uint16_t index);
    int FlagAt(Kind kind, std::uint16_t i, std::size_t off, CfgType type, std::uint32_t mask);
    int ValueAt(Kind kind, std::uint16_t i, std::size_t off, CfgType type, std::uint32_t* out);
    int PutAt(Kind kind, std::uint16_t i, std::size_t off, const void* in, std::size_t size);
    int GetAt(Kind kind, std::uint16_t i, std::size_t off, std::size_t field, void* out, std::size_t size);
    int TextGetAt(Kind kind, std::uint16_t i, std::size_t off, std::size_t length, char16_t* out, std::size_t capacity);
    int TextSetAt(Kind kind, std::uint16_t i, std::size_t off, std::size_t length, const char16_t* in);

    void CreateDefaults();
    std::vector<std::uint8_t> ModelUserPaper();
    std::uint32_t ComputeUserPaperSources(std::int16_t unit, std::uint32_t width, std::uint32_t height);
    void PrepareFavorite(std::uint8_t* record);
    std::uint16_t UnusedCode(Kind kind);

    std::uint16_t version_ = 0;
    std::uint16_t favoritesInUse_ = 0;
    std::uint16_t papersInUse_ = 0;
    std::uint32_t favoriteCapacity_ = 0;
    std::uint32_t paperCapacity_ = 0;
    std::vector<std::uint8_t> favorites_;
    std::vector<std::uint8_t> papers_;
    Text path_;
    std::vector<std::uint8_t> fileNames_;  // records of 552 bytes
};

// Reads and writes wide texts stored little-endian in records.
Text ReadRecordText(const std::uint8_t* field, std::size_t length);
void WriteRecordText(std::uint8_t* field, std::size_t length, const Text& text);

}  // namespace kv::modeldata
