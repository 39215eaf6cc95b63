// CCfgDat: the reader of the model data file, the virtual base of the model-data aggregate
// (CModelData = CUcf + CWat) and through it of the settings engine's CData.
//
// The file is read whole, checked, and its blocks are copied into blocks of the reader's own.
// Every accessor loads on demand (EnsureLoaded), costs a version test and an index test, takes
// no lock and allocates nothing. Accessors fail quietly: an unloaded model, an index at or past
// the table's count, a null output or a wrong block size gives 0 and leaves the output as it was.
//
// The accessors are generated from CfgDatOps.inc, which gives each its operation number, table,
// offset and type; the ones that do more than read a field are written out below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/ui/modeldata/CFlnx.h"
#include "driver/ui/modeldata/CReg.h"
#include "driver/ui/modeldata/CfgDatOps.h"
#include "driver/ui/modeldata/ModelDataLayout.h"
#include "driver/ui/modeldata/ModelHost.h"

namespace kv::modeldata {

// One custom media of the paper definitions: it continues the media index space after the model's
// media types (custom index k is media index mediaCount + k).
struct CustomMediaEntry {
    std::uint32_t number;      // custom media number
    std::uint32_t baseNumber;  // number of the model media type it is based on
};

class CCfgDat {
public:
    explicit CCfgDat(IModelHost& host);
    virtual ~CCfgDat();
    CCfgDat(const CCfgDat&) = delete;
    CCfgDat& operator=(const CCfgDat&) = delete;

    // Loading ----------------------------------------------------------------------------------

    // Operation 283: reads and checks the model data file; 1 on success, 0 on failure (the reader
    // then stays unloaded). The flag is the settings engine's; this reader ignores it.
    virtual int Load(int flag);
    // Operation 37: the loader's failure messages. Empty: nothing is shown or logged.
    virtual void ReportError(const char* text) {}
    // Operation 42: loads the device-variant table once the printer and driver names are known.
    virtual void PrepareDeviceVariants();

    int EnsureLoaded() { return (cfgVersion_ != 0 && datVersion_ != 0) ? 1 : Load(1) != 0; }
    int IsValidIndex(std::uint16_t count, std::uint16_t index) { return EnsureLoaded() && index < count; }
    int IsValidItem(std::uint16_t count, std::uint16_t index, const void* out) {
        return out != nullptr && IsValidIndex(count, index);
    }
    void Unload();
    bool IsLoaded() const { return cfgVersion_ != 0 && datVersion_ != 0; }

    // Extension block of a file image; 0 only when the header size is 0 (or the block runs past
    // the end of the image).
    int LoadExtensionLists(const std::uint8_t* file, std::size_t size);

    // Binds the embedded driver-information reader and registry access to the printer.
    int Init(const Text& printer, const Text& driver) { return flnx_.Init(printer, driver); }
    CFlnx& Flnx() { return flnx_; }
    CReg& Registry() { return flnx_.Registry(); }
    IModelHost& Host() { return host_; }

    // The flag the settings engine sets before it loads and reads afterwards (IgnoreTrim).
    std::uint32_t m_bIgnoreTrim = 0;

    // Device variants ---------------------------------------------------------------------------

    int LoadDeviceVariants();
    std::uint16_t GetDeviceVariantCount() const { return variantCount_; }
    int GetDeviceVariantInfo(CurrentDevice* out);
    std::uint16_t FindDeviceVariant(const std::uint8_t* key) const;
    int GetDeviceVariantCode(std::uint16_t index, Text& code) const;
    int GetDeviceVariantId(std::uint16_t index, std::uint8_t* out);
    int GetDeviceVariantFlags(std::uint32_t* out);
    // The code of the current device variant (empty when the model has fewer than two variants).
    Text CurrentDeviceVariantSuffix();
    // The model data file of the current device variant, read whole; false when it cannot be read.
    bool ReadModelDataFile(std::vector<std::uint8_t>& bytes);

    // Generated accessors (CfgDatOps.inc) ------------------------------------------------------

#define KV_CFGDAT_DECL_Flag(name, table, offset, ty) \
    int name(std::uint16_t index, std::uint32_t mask) { return FieldFlag<CfgTable::table, offset, CfgType::ty>(index, mask); }
#define KV_CFGDAT_DECL_Value(name, table, offset, ty) \
    int name(std::uint16_t index, CfgOut<CfgType::ty>::type* out) { return FieldValue<CfgTable::table, offset, CfgType::ty>(index, out); }
#define KV_CFGDAT_DECL_Set(name, table, offset, ty) \
    int name(std::uint16_t index, const CfgRaw<CfgType::ty>::type* in) { return FieldSet<CfgTable::table, offset, CfgType::ty>(index, in); }
#define KV_CFGDAT_DECL_Get(name, table, offset, ty) \
    int name(std::uint16_t index, void* out, std::size_t size) { return FieldGet<CfgTable::table, offset, CfgType::ty>(index, out, size); }
#define KV_CFGDAT_DECL_Put(name, table, offset, ty) \
    int name(std::uint16_t index, const void* in, std::size_t size) { return FieldPut<CfgTable::table, offset, CfgType::ty>(index, in, size); }
#define KV_CFGDAT_HDECL_Test(name, offset, ty) \
    int name(std::uint32_t mask) { return HeaderTest<offset, CfgType::ty>(mask); }
#define KV_CFGDAT_HDECL_Value(name, offset, ty) \
    int name(CfgOut<CfgType::ty>::type* out) { return HeaderValue<offset, CfgType::ty>(out); }
#define KV_CFGDAT_HDECL_Get(name, offset, ty) \
    int name(void* out, std::size_t size) { return HeaderGet<offset, CfgType::ty>(out, size); }
#define KV_CFGDAT_FIELD(op, name, kind, table, offset, ty) KV_CFGDAT_DECL_##kind(name, table, offset, ty)
#define KV_CFGDAT_DIRECT(name, kind, table, offset, ty) KV_CFGDAT_DECL_##kind(name, table, offset, ty)
#define KV_CFGDAT_HEADER(op, name, kind, offset, ty) KV_CFGDAT_HDECL_##kind(name, offset, ty)
#include "driver/ui/modeldata/CfgDatOps.inc"
#undef KV_CFGDAT_FIELD
#undef KV_CFGDAT_DIRECT
#undef KV_CFGDAT_HEADER

    // Aliases: other callers' names of the same accessors.
    int HasCapability(std::uint32_t mask) { return TestModelCapsA(mask); }
    int HasCapability2(std::uint32_t mask) { return TestModelCapsE(mask); }
    int HasCapability3(std::uint32_t mask) { return TestModelCapsB(mask); }
    int HasCapability4(std::uint32_t mask) { return TestModelFlags8C(mask); }
    int HasCapability5(std::uint32_t mask) { return TestModelCapsD(mask); }
    int HasSourceCapability(std::uint16_t i, std::uint32_t mask) { return TestSourceCaps(i, mask); }
    int HasSourceCapability2(std::uint16_t i, std::uint32_t mask) { return TestSourceCaps2(i, mask); }
    int GetSourceMaxExtent(std::uint16_t i, void* out, std::size_t size) { return GetSourceMaxSize(i, out, size); }
    int GetSourceMinExtent(std::uint16_t i, void* out, std::size_t size) { return GetSourceMinSize(i, out, size); }
    int GetMediaId(std::uint16_t i, std::uint32_t* out) { return GetMediaNumber(i, out); }
    int bGetBaseMediaID(std::uint32_t number, std::uint32_t* out) { return ResolveMediaNumber(number, out); }
    int GetBaseMediaId(std::uint32_t number, std::uint32_t* out) { return ResolveMediaNumber(number, out); }
    int IsModelMediaId(std::uint32_t number) { return IsModelMediaNumber(number); }
    int GetMediaRecordId(std::uint16_t i, std::int32_t* out) { return GetQualityModeId(i, out); }
    // The option word (the model value at 0x0C: 0x1 the ink-weight string, 0x2 the printer ID)
    // and its two counts, the ink-weight length (0x4C) and the printer-ID length (0x4D): the words
    // the settings engine's items 146 and 147 test and count by.
    int HasModelFlag2(std::uint32_t mask) { return TestModelValue0C(mask); }
    int GetIWFInfoLength(std::uint32_t* out) { return GetModelByte4C(out); }
    int GetDefaultPrinterId(std::uint32_t* out) { return GetModelByte4D(out); }
    // The model values the job-parameter builder reads beside the numbered ones, in header bytes
    // the numbered accessors leave free: the media-option flags (0x44; 0: no media-option block),
    // the colour count (0x4F: the inks of the colour-weight string) and the colour kind (0x51).
    int GetMediaOptionFlags(std::uint32_t* out) { return HeaderValue<dat_header::kMediaOptionFlags, CfgType::U32>(out); }
    int GetColorCount(std::uint32_t* out) { return HeaderValue<dat_header::kColorCount, CfgType::U8>(out); }
    int GetColorKind(std::uint32_t* out) { return HeaderValue<dat_header::kColorKind, CfgType::U8>(out); }
    // The colour-mode bits of a media-quality record (1 colour mode 0, 2 colour mode 1, 8 colour mode 2).
    int GetMediaModeColor(std::uint16_t i, std::uint32_t* out) { return GetEntryColorModes(i, out); }

    // Accessors written out (operation numbers in the comments) -----------------------------------

    const std::uint8_t* GetModeEntryAddress(std::uint16_t index);            // 0
    int TestLfpFlags(std::uint32_t mask) { return EnsureLoaded() && (lfpFlags_ & mask) != 0; }  // 30
    std::uint32_t GetDeviceKeyWidth();                                        // 38
    std::uint32_t GetDeviceKeyLowByte();                                      // 39
    int GetDeviceInfoBlock(DeviceInfoBlock* out);                             // 43
    int GetCfgVersion(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return cfgVersion_; }, false); }          // 44
    int GetGroupACount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return groupA_; }); }                    // 45
    int GetGroupBCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return groupB_; }); }                    // 46
    int GetGroupCCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return groupC_; }); }                    // 47
    int GetMaxFavorites(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return favorites_; }); }                // 48
    int GetMaxUserPapers(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return userPapers_; }); }              // 49
    int GetModeEntryAndFavoriteCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return sumABCF_; }); }     // 50
    int GetModeEntryCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return sumABC_; }); }                 // 51
    int GetGroupABCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return sumAB_; }); }                    // 52
    int ComputeGroupABCount(std::uint32_t* out) {                                                 // 53
        return ModelCount(out, [&]() -> std::uint32_t { return static_cast<std::uint16_t>(groupA_ + groupB_); });
    }
    int ComputeModeEntryCount(std::uint32_t* out) {                                               // 54
        return ModelCount(out, [&]() -> std::uint32_t { return static_cast<std::uint16_t>(groupA_ + groupB_ + groupC_); }, false);
    }
    int GetPaperCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Paper); }); }      // 55
    int GetSourceCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Source); }); }    // 56
    // The number of trim margin sets (the records of the trim-margin table); no operation number.
    int GetTrimCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Trim); }); }
    int GetPaperDefCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Level); }); }   // 57
    int GetMediaCountEx(std::uint32_t* out, int flag);                                             // 58
    int GetSeventhCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Seventh); }); }  // 59
    int GetMediaCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Quality); }); }    // 60
    int GetFourthCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Fourth); }); }    // 61
    int GetLfpCount(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return Count(CfgTable::Lfp); }); }          // 62
    int GetModelValue63(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return 0; }, false); }                  // 63
    int GetWatermarkCapacity(std::uint32_t* out) {                                                 // 68
        return ModelCount(out, [&]() -> std::uint32_t { return LoadU16(&datHeader_[dat_header::kValue3E]); });
    }
    int GetLfpTableOffset(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return lfpTableOffset_; }, false); }  // 71
    int GetLfpValue(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return lfpValue_; }, false); }              // 72
    int GetLfpFlags(std::uint32_t* out) { return ModelCount(out, [&]() -> std::uint32_t { return lfpFlags_; }, false); }              // 73
    int CompareModeEntry(std::uint16_t index, const void* block, std::size_t size);               // 83
    int ReservedPaperOp100(std::uint16_t, std::uint32_t*) { return 0; }                            // 100
    int GetMediaNumber(std::uint16_t index, std::uint32_t* out);                                   // 124
    int GetBaseMediaNumber(std::uint16_t index, std::uint32_t* out);                               // 125
    int ResolveMediaNumber(std::uint32_t number, std::uint32_t* out);                              // 126
    int FindModelMediaIndex(std::uint16_t index, std::uint16_t* out);                              // 127
    int IsModelMediaIndex(std::uint16_t index) const { return index < Count(CfgTable::Media); }    // 128
    int IsModelMediaNumber(std::uint32_t number);                                                  // 129
    int GetMediaAvailability(std::uint16_t index, std::uint32_t* out, int flag);                   // 201

    // Direct accessors that do more than read a field.
    int GetModeEntryByte70(std::uint16_t index);
    int GetHeaderByte82();
    int GetMediaTypeByte2C(const std::uint16_t* index, std::uint32_t* out);
    // Sub-block of a colour mode in a media-quality record: 0 -> 0x98, 1 -> 0x38, 2 -> 0xF8.
    static int GetMediaModeSubBlock(int colourMode, std::size_t* offset);
    int GetMediaModeValue(std::uint16_t index, std::uint32_t* out, int colourMode, int code);
    int IsMediaModeValueAvailable(std::uint16_t index, int colourMode, int code);
    // The finest-detail state of a media-quality record for colour mode 0, 1 or 2 (the three
    // accessors, one per colour mode, as one with the colour mode): 0 the option is free, 1 fixed
    // on, any other value fixed off. FALSE for a bad index, colour mode or output.
    int GetFinestDetailState(std::uint16_t index, int colourMode, std::uint32_t* out);

    std::uint16_t GetCustomMediaCount() const { return static_cast<std::uint16_t>(customMedia_.size()); }
    const std::vector<CustomMediaEntry>& CustomMedia() const { return customMedia_; }

protected:
    std::uint16_t Count(CfgTable t) const { return tables_[static_cast<std::size_t>(t)].count; }
    std::uint8_t* Record(CfgTable t, std::uint16_t index) {
        return tables_[static_cast<std::size_t>(t)].base + static_cast<std::size_t>(index) * RecordSize(t);
    }
    // The loaded copy of the dat header (writable: the settings engine sets capability bits in
    // it); null when the model is not loaded.
    std::uint8_t* LoadedHeader() { return IsLoaded() && !datHeader_.empty() ? datHeader_.data() : nullptr; }

private:
    struct TableView {
        std::uint8_t* base = nullptr;
        std::uint16_t count = 0;
    };

    // Count getters: the value is read after loading; 0 written when the model cannot be loaded
    // (zeroOnFailure).
    template <typename Value>
    int ModelCount(std::uint32_t* out, Value value, bool zeroOnFailure = true) {
        if (!out) return 0;
        if (!EnsureLoaded()) {
            if (zeroOnFailure) *out = 0;
            return 0;
        }
        *out = value();
        return 1;
    }
    template <CfgTable T>
    bool InRange(std::uint16_t index) {
        return EnsureLoaded() && index < tables_[static_cast<std::size_t>(T)].count;
    }
    template <CfgTable T, std::size_t Off, CfgType Ty>
    int FieldFlag(std::uint16_t index, std::uint32_t mask) {
        if (!InRange<T>(index)) return 0;
        return (static_cast<std::uint32_t>(ReadField<Ty>(Record(T, index) + Off)) & mask) != 0;
    }
    template <CfgTable T, std::size_t Off, CfgType Ty>
    int FieldValue(std::uint16_t index, typename CfgOut<Ty>::type* out) {
        if (!out || !InRange<T>(index)) return 0;
        *out = ReadField<Ty>(Record(T, index) + Off);
        return 1;
    }
    template <CfgTable T, std::size_t Off, CfgType Ty>
    int FieldSet(std::uint16_t index, const typename CfgRaw<Ty>::type* in) {
        if (!in || !InRange<T>(index)) return 0;
        std::memcpy(Record(T, index) + Off, in, TypeSize(Ty));
        return 1;
    }
    template <CfgTable T, std::size_t Off, CfgType Ty>
    int FieldGet(std::uint16_t index, void* out, std::size_t size) {
        if (!out || size != TypeSize(Ty) || !InRange<T>(index)) return 0;
        std::memcpy(out, Record(T, index) + Off, TypeSize(Ty));
        return 1;
    }
    template <CfgTable T, std::size_t Off, CfgType Ty>
    int FieldPut(std::uint16_t index, const void* in, std::size_t size) {
        if (!in || size != TypeSize(Ty) || !InRange<T>(index)) return 0;
        std::memcpy(Record(T, index) + Off, in, TypeSize(Ty));
        return 1;
    }
    template <std::size_t Off, CfgType Ty>
    int HeaderTest(std::uint32_t mask) {
        if (!EnsureLoaded()) return 0;
        return (static_cast<std::uint32_t>(ReadField<Ty>(datHeader_.data() + Off)) & mask) != 0;
    }
    template <std::size_t Off, CfgType Ty>
    int HeaderValue(typename CfgOut<Ty>::type* out) {
        if (!out || !EnsureLoaded()) return 0;
        *out = ReadField<Ty>(datHeader_.data() + Off);
        return 1;
    }
    template <std::size_t Off, CfgType Ty>
    int HeaderGet(void* out, std::size_t size) {
        if (!out || size != TypeSize(Ty) || !EnsureLoaded()) return 0;
        std::memcpy(out, datHeader_.data() + Off, TypeSize(Ty));
        return 1;
    }

    bool RebuildCustomMedia();

    IModelHost& host_;
    // State of the cfg head.
    std::uint16_t cfgVersion_ = 0;
    std::uint16_t groupA_ = 0, groupB_ = 0, groupC_ = 0, favorites_ = 0, userPapers_ = 0;
    std::uint16_t sumABCF_ = 0, sumABC_ = 0, sumAB_ = 0;
    // State of the dat header.
    std::uint16_t datVersion_ = 0;
    // LFP head.
    std::uint16_t lfpTableOffset_ = 0, lfpValue_ = 0;
    std::uint32_t lfpFlags_ = 0;

    CFlnx flnx_;

    // Owned blocks.
    std::vector<std::uint8_t> datHeader_;
    std::vector<std::uint8_t> modeEntries_;
    std::vector<std::uint8_t> tableBlock_;
    std::vector<std::uint8_t> lfpHead_;
    std::vector<std::uint8_t> lfpTable_;
    std::vector<std::uint8_t> extHead_;
    std::vector<std::uint8_t> extA_;
    std::vector<std::uint8_t> extB_;
    std::vector<CustomMediaEntry> customMedia_;
    std::array<TableView, static_cast<std::size_t>(CfgTable::Count)> tables_{};

    // Device-variant table.
    std::vector<std::uint8_t> variants_;
    std::uint16_t variantCount_ = 0;
    std::uint32_t variantKeyMask_ = 0;
    std::uint16_t variantDefault_ = 0;
    std::uint32_t variantKeyWidth_ = 0;
};

}  // namespace kv::modeldata
