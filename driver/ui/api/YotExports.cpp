// The settings API's exports of the driver configuration module, bound by name. Each export
// reads the instance from the caller's handle (none: 5), runs its worker (which turns every
// failure into a result code) and turns anything that still escapes into 5. The preset exports
// answer 11 on a settings instance.
#include <windows.h>

#include <new>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/YotRecords.h"
#include "driver/ui/api/YotWin32Host.h"

using kv::driverui::YotInstance;

namespace {

// Yields null for a null handle and also for one whose creation failed or that was disposed, since
// both leave the instance pointer null; the frames need only this one test. The static_cast holds
// for handles of both kinds, because Create stores a YotInstance whatever the kind.
YotInstance* InstanceOf(YotHandle* handle) { return handle ? static_cast<YotInstance*>(handle->instance) : nullptr; }

// The export frame of the YOT_ exports (the kind is not checked).
template <class Work>
std::int32_t Frame(YotHandle* handle, Work&& work) noexcept {
    // The frame is noexcept, so an exception leaving it would end the host process; the catch-all
    // below must therefore enclose the handle lookup as well as the work. The work gets a
    // reference and needs no null check of its own.
    try {
        YotInstance* inst = InstanceOf(handle);
        if (!inst) return kv::driverui::YOTERROR_INVALIDARG;
        return work(*inst);
    } catch (...) {
        return kv::driverui::YOTERROR_INVALIDARG;
    }
}

// The frame of the preset exports: a settings instance is not one.
template <class Work>
std::int32_t PresetFrame(YotHandle* handle, Work&& work) noexcept {
    try {
        YotInstance* inst = InstanceOf(handle);
        // The instance is tested before the kind, so a disposed handle answers 5, while 11 is left
        // for a live settings instance.
        if (!inst) return kv::driverui::YOTERROR_INVALIDARG;
        if (handle->kind == YOT_HANDLE_SETTINGS) return kv::driverui::YOTERROR_NOTSUPPORTED;
        return work(*inst);
    } catch (...) {
        return kv::driverui::YOTERROR_INVALIDARG;
    }
}

// Shared by both create exports, which differ only in the kind they record. Unlike the frames, it
// tells running out of memory apart from any other exception, because no worker has run yet to
// make that distinction.
std::int32_t Create(YotHandle* handle, std::int32_t version, std::int32_t kind) noexcept {
    if (!handle) return kv::driverui::YOTERROR_INVALIDARG;
    // Both fields are overwritten before anything can fail and without being read, so the caller
    // may pass an uninitialized handle. After a failure the handle is empty, and the other exports
    // and the disposal accept it as such.
    handle->kind = YOT_HANDLE_NONE;
    handle->instance = nullptr;
    try {
        auto* inst = new YotInstance(kv::driverui::SystemYotHost(), version);
        // Stored only once the constructor has finished; if it throws, the new expression frees
        // the memory itself and the handle stays empty.
        handle->instance = inst;
        handle->kind = kind;
        return kv::driverui::YOTERROR_NOERROR;
    } catch (const std::bad_alloc&) {
        return kv::driverui::YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return kv::driverui::YOTERROR_UNEXPECTED;
    }
}

}  // namespace

extern "C" {

std::int32_t YOT_API YOT_CreateInstance(YotHandle* handle, std::int32_t version) {
    return Create(handle, version, YOT_HANDLE_SETTINGS);
}

// The kind recorded here is what lets the handle through PresetFrame. The YOT_ exports accept it
// too, as their frame does not look at the kind.
std::int32_t YOT_API YOTPreset_CreateInstance(YotHandle* handle, std::int32_t version) {
    return Create(handle, version, YOT_HANDLE_PRESET);
}

// Serves handles of both kinds. A second call on the same handle finds no instance and merely
// writes the empty state again.
void YOT_API YOT_DisposeInstance(YotHandle* handle) {
    if (!handle) return;
    if (YotInstance* inst = InstanceOf(handle)) {
        try {
            // Release runs before the delete because it may throw. With no result code to return,
            // a failure shows only in the handle still holding its instance, which can then be
            // disposed again.
            inst->Release();
        } catch (...) {
            return;  // a failed release leaves the handle as it is
        }
        delete inst;
    }
    handle->kind = YOT_HANDLE_NONE;
    handle->instance = nullptr;
}

std::int32_t YOT_API YOT_PrinterSpecifies(YotHandle* handle, YOT_PRINTERTYPE* type, const char* printer) {
    return Frame(handle, [&](YotInstance& i) { return i.PrinterSpecifiesA(type, printer); });
}

std::int32_t YOT_API YOT_PrinterSpecifiesW(YotHandle* handle, YOT_PRINTERTYPEW* type, const wchar_t* printer) {
    return Frame(handle, [&](YotInstance& i) {
        return i.PrinterSpecifiesW(type, reinterpret_cast<const char16_t*>(printer));
    });
}

std::int32_t YOT_API YOT_SetToDriver(YotHandle* handle) {
    return Frame(handle, [&](YotInstance& i) { return i.SetToDriver(); });
}

std::int32_t YOT_API YOT_GetDevMode(YotHandle* handle, void* buffer, std::int32_t* size) {
    return Frame(handle, [&](YotInstance& i) { return i.GetDevModeA(buffer, size); });
}

std::int32_t YOT_API YOT_GetDevModeW(YotHandle* handle, void* buffer, std::int32_t* size) {
    return Frame(handle, [&](YotInstance& i) { return i.GetDevModeW(buffer, size); });
}

std::int32_t YOT_API YOT_SetDevMode(YotHandle* handle, const void* devMode) {
    return Frame(handle, [&](YotInstance& i) { return i.SetDevModeA(devMode); });
}

std::int32_t YOT_API YOT_SetDevModeW(YotHandle* handle, const void* devMode) {
    return Frame(handle, [&](YotInstance& i) { return i.SetDevModeW(devMode); });
}

// The record arrives untyped, so the compiler cannot catch a mix-up: this export needs the ANSI
// layout and the W export the wide one.
std::int32_t YOT_API YOT_GetPrintingInfo(YotHandle* handle, void* info) {
    return Frame(handle, [&](YotInstance& i) { return i.GetPrintingInfoA(static_cast<YotPrintingInfoA*>(info)); });
}
std::int32_t YOT_API YOT_GetPrintingInfoW(YotHandle* handle, void* info) {
    return Frame(handle, [&](YotInstance& i) { return i.GetPrintingInfoW(static_cast<YotPrintingInfoW*>(info)); });
}
// A return of 0 does not mean the user accepted. The result is 2 from the start and becomes 1 only
// after a confirmed dialog whose values were taken over and whose kept values were written again.
std::int32_t YOT_API YOT_PrintDialog(YotHandle* handle, std::int32_t* result) {
    return Frame(handle, [&](YotInstance& i) { return i.PrintDialog(result); });
}
// All or nothing: when an item is refused, or the printer does not hold an applied value
// afterwards, the earlier settings come back. A record with no item marked is refused as well. The
// alert may be null; on success it receives an empty text, on failure it is not written.
std::int32_t YOT_API YOT_SetData(YotHandle* handle, char* alert, const YotSettingsA* settings) {
    return Frame(handle, [&](YotInstance& i) { return i.SetDataA(alert, settings); });
}
std::int32_t YOT_API YOT_SetDataW(YotHandle* handle, wchar_t* alert, const YotSettingsW* settings) {
    return Frame(handle, [&](YotInstance& i) { return i.SetDataW(reinterpret_cast<char16_t*>(alert), settings); });
}
std::int32_t YOT_API YOT_GetData(YotHandle* handle, char* alert, YotSettingsA* settings) {
    return Frame(handle, [&](YotInstance& i) { return i.GetDataA(alert, settings); });
}
std::int32_t YOT_API YOT_GetDataW(YotHandle* handle, wchar_t* alert, YotSettingsW* settings) {
    return Frame(handle, [&](YotInstance& i) { return i.GetDataW(reinterpret_cast<char16_t*>(alert), settings); });
}
std::int32_t YOT_API YOT_GetRange(YotHandle* handle, YotRangeA* range) {
    return Frame(handle, [&](YotInstance& i) { return i.GetRangeA(range); });
}
std::int32_t YOT_API YOT_GetRangeW(YotHandle* handle, YotRangeW* range) {
    return Frame(handle, [&](YotInstance& i) { return i.GetRangeW(range); });
}
// The buffer must hold 256 bytes, as up to 255 are copied before the terminator. A double-byte
// character starting after 254 bytes would reach 256, so it is dropped and the text ends at 254. A
// value of -1 asks for the text of the printer's current value.
std::int32_t YOT_API YOT_GetString(YotHandle* handle, char* text, std::int32_t kind, std::int32_t value) {
    return Frame(handle, [&](YotInstance& i) { return i.GetStringA(text, kind, value); });
}
std::int32_t YOT_API YOT_GetStringW(YotHandle* handle, wchar_t* text, std::int32_t kind, std::int32_t value) {
    // Fails the build of the whole file where wchar_t is not 16 bits wide, so it also covers the
    // reinterpret_casts of the other W exports.
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "the export's texts are UTF-16");
    return Frame(handle, [&](YotInstance& i) { return i.GetStringW(reinterpret_cast<char16_t*>(text), kind, value); });
}
// The size must equal the fixed part of the command's record, 2064 for command 1 for example,
// without counting the DEVMODE that follows it in the same block. The last two parameters are
// ignored.
std::int32_t YOT_API YOT_ExtendedCommand(YotHandle* handle, std::int32_t command, std::int32_t recordSize, void* record,
                                        std::int32_t, void*) {
    return Frame(handle, [&](YotInstance& i) { return i.ExtendedCommand(command, recordSize, record); });
}

std::int32_t YOT_API YOTPreset_PrinterSpecifies(YotHandle* handle, YOT_PRINTERTYPE* type, const char* printer) {
    return PresetFrame(handle, [&](YotInstance& i) { return i.PresetSpecifiesA(type, printer); });
}
std::int32_t YOT_API YOTPreset_PrinterSpecifiesW(YotHandle* handle, YOT_PRINTERTYPEW* type, const wchar_t* printer) {
    return PresetFrame(handle, [&](YotInstance& i) {
        return i.PresetSpecifiesW(type, reinterpret_cast<const char16_t*>(printer));
    });
}
// The filter is untyped here and cast to the same YotPresetFilter in both forms; only the path
// differs between the ANSI and the wide export.
std::int32_t YOT_API YOTPreset_SelectPreset(YotHandle* handle, std::int32_t* count, const char* path, void* filter) {
    return PresetFrame(handle, [&](YotInstance& i) {
        return i.SelectPresetA(count, path, static_cast<YotPresetFilter*>(filter));
    });
}
std::int32_t YOT_API YOTPreset_SelectPresetW(YotHandle* handle, std::int32_t* count, const wchar_t* path, void* filter) {
    return PresetFrame(handle, [&](YotInstance& i) {
        return i.SelectPresetW(count, reinterpret_cast<const char16_t*>(path), static_cast<YotPresetFilter*>(filter));
    });
}
std::int32_t YOT_API YOTPreset_GetPresetOfIndex(YotHandle* handle, YotPresetInfo* info, std::int32_t number) {
    return PresetFrame(handle, [&](YotInstance& i) { return i.GetPresetOfIndexA(info, number); });
}
std::int32_t YOT_API YOTPreset_GetPresetOfIndexW(YotHandle* handle, YotPresetInfoW* info, std::int32_t number) {
    return PresetFrame(handle, [&](YotInstance& i) { return i.GetPresetOfIndexW(info, number); });
}
// Takes integers only, so one export serves ANSI and wide callers alike; the same goes for the
// selection by preset ID.
std::int32_t YOT_API YOTPreset_SetPresetOfIndex(YotHandle* handle, std::int32_t number, std::int32_t orientation) {
    return PresetFrame(handle, [&](YotInstance& i) { return i.SetPresetOfIndex(number, orientation); });
}
std::int32_t YOT_API YOTPreset_GetPresetOfPresetID(YotHandle* handle, YotPresetInfo* info, std::int32_t id) {
    return PresetFrame(handle, [&](YotInstance& i) { return i.GetPresetOfPresetIDA(info, id); });
}
std::int32_t YOT_API YOTPreset_GetPresetOfPresetIDW(YotHandle* handle, YotPresetInfoW* info, std::int32_t id) {
    return PresetFrame(handle, [&](YotInstance& i) { return i.GetPresetOfPresetIDW(info, id); });
}
std::int32_t YOT_API YOTPreset_SetPresetOfPresetID(YotHandle* handle, std::int32_t id, std::int32_t orientation) {
    return PresetFrame(handle, [&](YotInstance& i) { return i.SetPresetOfPresetID(id, orientation); });
}

}  // extern "C"
