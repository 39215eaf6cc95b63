#include "driver/ui/jobblocks/BrsFiles.h"

#include <new>

namespace kv::jobblocks {
namespace {

constexpr const char* kIsBrs = "CVESKParam::bIsBRS";

std::string Narrow(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

void CheckFailed(IBrsFileHost& host, const char* text) { host.Log(1, nullptr, text); }

}  // namespace

bool ChoosesMediaSwitch(const JobInputs& in) {
    const std::uint32_t s = in.model.sourceCaps2;
    if ((s & (0x2 | 0x4)) == 0) return false;
    if (in.model.HasCapability4(0x1) && (s & 0x4)) return false;
    return (in.model.mediaQualityFlags & 0x200) != 0;
}

bool bIsBRS(CVESKParam& builder, IBrsFileHost& host, const JobInputs& in) {
    // 2: the base media id of the DEVMODE media type and the range index.
    if (!in.model.baseMediaValid) {
        CheckFailed(host, "lpDT->bGetBaseMediaID( lpDT->lGet_DmMediaType(), nBaseMediaID ) != FALSE");
        return false;
    }
    const std::int32_t media = in.model.baseMediaId;
    const std::int32_t range = in.settings.rangeIndex;
    const std::wstring& printer = in.settings.printerName;

    std::wstring compressed, expanded;
    bool existExpand = false, abort = false;
    // 7: a failure deletes what it knows and disables the list entry.
    auto fail = [&](std::uint32_t flag) {
        builder.flags |= flag;
        if (!compressed.empty()) {
            host.Log(3, kIsBrs, "Delete file @ error:" + Narrow(compressed));
            host.RemoveFile(compressed);
        }
        if (!expanded.empty()) {
            host.Log(3, kIsBrs, "Delete file @ error:" + Narrow(expanded));
            host.RemoveFile(expanded);
        }
        host.DisableBRSFilePath(printer, media, range);
        return false;
    };

    // 3: the process list.
    const int asked = host.UpdateBRSFilePath(printer, media, range, &existExpand, &abort, &compressed, &expanded);
    if (abort) {
        CheckFailed(host, "bAbort == false");
        compressed.clear();   // nothing of the list's is known to be ours
        expanded.clear();
        host.DisableBRSFilePath(printer, media, range);
        return false;
    }
    // 4: the files decide. A valid list entry is answered like a fresh one except that the
    // library's "already expanded" is not asked again: while one job expands a file another job
    // can find the entry already valid, and must not apply a file that is not there yet (it
    // expands it too; the rename keeps either copy whole).
    const bool fromValidEntry = asked == 0;
    if (compressed.empty()) return false;
    if (!expanded.empty()) {
        if ((!fromValidEntry && existExpand) || host.FileExists(expanded)) {
            host.Log(3, kIsBrs, "BRS file exists. Printer=" + Narrow(printer));
        } else {
            // 5: expansion.
            host.Log(3, kIsBrs, "Expand BRS file.");
            std::vector<std::uint8_t> source;
            switch (host.ReadWholeFile(compressed, &source)) {
            case BrsRead::kOk: break;
            case BrsRead::kOpenFailed:
            case BrsRead::kEmpty: CheckFailed(host, "false"); return fail(kBrsOpenFailed);
            default: CheckFailed(host, "false"); return fail(kBrsReadFailed);
            }
            // The size: asked with no destination (the module answers it as too small).
            std::int32_t size = 0;
            const int query = host.ExpandModuleData(source.data(), nullptr, &size);
            if ((query != kExpandDone && query != kExpandTooSmall) || size <= 0) {
                CheckFailed(host, "false");
                return fail(kBrsReadFailed);
            }
            std::vector<std::uint8_t> output;
            try {
                output.resize(static_cast<std::size_t>(size));
            } catch (const std::bad_alloc&) {
                CheckFailed(host, "false");
                return fail(kBrsReadFailed);
            }
            std::int32_t produced = size;
            if (host.ExpandModuleData(source.data(), output.data(), &produced) != kExpandDone || produced < 0 ||
                produced > size) {
                CheckFailed(host, "false");
                return fail(kBrsReadFailed);
            }
            output.resize(static_cast<std::size_t>(produced));
            if (!host.WriteWholeFile(expanded, output)) {
                CheckFailed(host, "false");
                return fail(kBrsWriteFailed);
            }
        }
    }
    // 6: both paths: the file applies.
    if (compressed.empty() || expanded.empty()) return false;
    host.Log(3, kIsBrs, "Apply BRS.");
    host.Log(3, kIsBrs, "Compress file:" + Narrow(compressed));
    host.Log(3, kIsBrs, "Expand file:" + Narrow(expanded));
    builder.flags |= kBrsApplies;
    builder.m_lpszBRSFileExp = expanded;
    return true;
}

bool PrepareJobBrs(CVESKParam& builder, IBrsFileHost& host, const JobInputs& in) {
    const bool sw = ChoosesMediaSwitch(in);
    if (!sw) bIsBRS(builder, host, in);
    return sw;
}

void DropBrsUnlessSynced(CVESKParam& builder, int syncResult) {
    if ((builder.flags & kBrsApplies) && syncResult == 0) {
        builder.flags &= ~kBrsApplies;
        builder.flags |= kBrsRefused;
        builder.m_lpszBRSFileExp.clear();
    }
}

bool FinishStructBrs(CVESKParam& builder, const JobInputs& in) {
    builder.m_lpszBRSFileExp.clear();
    return in.model.HasCapability3(0x200000);
}

}  // namespace kv::jobblocks
