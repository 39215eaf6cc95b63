// The exchange-block exports: CreateMabelInfo / DestroyMabelInfo (the job's information block
// with its settings object, texts and writer), CreateStruct / DestroyStruct (the halftone,
// printer and output-module blocks, the header words and the output-module path) and
// ZULGetPrintInfo. The builder runs over the Windows form of its host seam: blocks from
// GlobalAlloc (moveable, zero-filled, locked at once), the utility library bound from the
// driver-information file, the printer's numbered registry items, the process list of paths.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/ZULModulePath.h"
#include "driver/ui/common/DrvLog.h"
#include "driver/ui/jobblocks/BrsFiles.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/system/BrsFileHost.h"
#include "driver/ui/system/CVESKParam.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/ExchangeExports.h"
#include "driver/ui/system/JobBlockInputs.h"
#include "driver/ui/system/JobSettingsReset.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

using driverui::CData;
using jobblocks::IJobBlockHost;

constexpr std::size_t kTextChars = 260;       // a job text: at most 259 characters and the terminator
constexpr std::size_t kPathBlockBytes = 520;  // the output-module path of type 20

std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring W(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

void* GlobalBlock(std::size_t bytes) {
    HGLOBAL handle = GlobalAlloc(GHND, bytes ? bytes : 1);
    if (!handle) return nullptr;
    void* p = GlobalLock(handle);
    if (!p) GlobalFree(handle);
    return p;
}

void FreeGlobalBlock(void* p) {
    if (!p) return;
    HGLOBAL handle = GlobalHandle(p);
    if (!handle) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// The seam over the job's settings object and the builder's utility-library binding.
class Win32JobBlockHost : public IJobBlockHost {
public:
    Win32JobBlockHost(CData& data, CVESKParam& binding) : m_data(data), m_binding(binding) {}

    void* AllocBlock(std::size_t bytes) override { return GlobalBlock(bytes); }
    void FreeBlock(void* block) override { FreeGlobalBlock(block); }

    int ConvertID(int type, int fromUnit, std::int32_t id, int toUnit, std::int32_t* out) override {
        using Fn = int (*)(int, int, int, int, int*);
        HMODULE module = m_binding.GetUtilModuleHandle(&m_data);
        if (!module) return jobblocks::kHostNoModule;
        auto fn = reinterpret_cast<Fn>(GetProcAddress(module, "ConvertID"));
        if (!fn) return jobblocks::kHostNoFunction;
        int result = 0;
        const int r = fn(type, fromUnit, id, toUnit, &result);
        *out = result;
        return r;
    }
    int GetCrossPageCutLength(std::int32_t media, std::int32_t constant, std::int32_t* cut, std::int32_t* second,
                              std::int32_t* third) override {
        using Fn = int (*)(int, int, int*, int*, int*);
        HMODULE module = m_binding.GetUtilModuleHandle(&m_data);
        if (!module) return jobblocks::kHostNoModule;
        auto fn = reinterpret_cast<Fn>(GetProcAddress(module, "GetCrossPageCutLength"));
        if (!fn) return jobblocks::kHostNoFunction;
        int a = 0, b = 0, c = 0;
        const int r = fn(media, constant, &a, &b, &c);
        *cut = a;
        *second = b;
        *third = c;
        return r;
    }
    bool ReadRegistryItem(int item, std::vector<std::uint8_t>* value) override {
        return m_data.Registry().GetItem(static_cast<std::uint16_t>(item), *value) == 0;
    }
    int UpdateGrayAdjustmentPath(const std::wstring& printer, std::int32_t media, std::int32_t range, bool* abort,
                                 std::wstring* module, std::wstring* file) override {
        if (!m_binding.GetUtilModuleHandle(&m_data)) return jobblocks::kHostNoModule;
        PathText m, f;
        const int r = m_binding.UpdateGrayAdjustmentPath(&m_data, U16(printer), media, range, *abort, m, f);
        *module = W(m);
        *file = W(f);
        return r;
    }
    int UpdateColorBasePath(const std::wstring& printer, std::int32_t media, std::int32_t range, bool* abort,
                            std::wstring* path) override {
        if (!m_binding.GetUtilModuleHandle(&m_data)) return jobblocks::kHostNoModule;
        PathText p;
        const int r = m_binding.UpdateColorBasePath(&m_data, U16(printer), media, range, *abort, p);
        *path = W(p);
        return r;
    }
    void DisableCBFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range) override {
        m_binding.DisableCBFilePath(U16(printer), media, range);
    }
    void RemoveFile(const std::wstring& path) override { DeleteFileW(path.c_str()); }
    std::wstring GetOutputModulePath() override { return KeyPath(11); }
    std::wstring GetBrsModulePath() override { return KeyPath(42); }
    std::string ToAnsi(const std::wstring& text) override {
        if (text.empty()) return {};
        const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        if (n <= 0) return {};
        std::string out(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
        return out;
    }
    bool IsLeadByte(std::uint8_t byte) override { return IsDBCSLeadByte(byte) != 0; }
    void Log(int level, const char* function, const std::string& message) override {
        if (function)
            driverui::DebugLogPrintfA(level, driverui::kDrvLogLineSize, "%s%s(%d)\t%s\t%s\n", "[ZUL]", "veskpara", 0, function,
                                      message.c_str());
        else
            driverui::DebugLogPrintfA(level, driverui::kDrvLogLineSize, "%s%s(%d)\t%s\t%d\n", "[ZUL]", "veskpara", 0,
                                      message.c_str(), 0);
    }

private:
    std::wstring KeyPath(std::uint16_t key) {
        driverui::Text path;
        return m_data.ReadDriverInfoKeyPath(key, path) ? W(path) : std::wstring();
    }

    CData& m_data;
    CVESKParam& m_binding;
};

// The job's builder: the utility-library binding, the host and the block builder, and the
// blocks it handed out (only those are taken back).
struct JobBuilder {
    JobBuilder(CData& data) : host(data, binding), builder(host) {}
    CVESKParam binding;
    Win32JobBlockHost host;
    jobblocks::CVESKParam builder;
    std::set<const void*> handedOut[3];   // types 0, 1, 2
    std::set<const void*> pathBlocks;     // type 20
};

CData* SettingsOf(const VeskInfo* job) { return job ? static_cast<CData*>(job->settings) : nullptr; }

// The job's preparation before the printer and halftone blocks: the BRS decision, its file
// fetched and expanded, the settings reset for comparison under job flag 0x80, and the settings'
// mode synchronised from the table once a file applies. The job block always carries flag 0x1
// (CreateMabelInfo sets it), so the job's own settings object is used, never a temporary one.
// Left out: the media switch, for which the model data has no alternative media id and no
// switch flag.
void PrepareJob(JobBuilder& b, CData& data, const jobblocks::JobInputs& in) {
    Win32BrsFileHost brs(data, b.binding);
    const bool mediaSwitch = jobblocks::PrepareJobBrs(b.builder, brs, in);
    const bool compare = (in.job.jobFlags & kJobFlagCompare) != 0;
    if (!compare && !(b.builder.flags & jobblocks::kBrsApplies) && !mediaSwitch) return;
    if (compare) ResetJobSettings(data, 1);
    if (b.builder.flags & jobblocks::kBrsApplies) jobblocks::DropBrsUnlessSynced(b.builder, data.SyncMediaModeFromTable());
}

// The clean-up after each block: the expanded name dropped, the BRS flags kept in the printer's
// "BRSInfo" value on models that keep them.
void FinishStruct(JobBuilder& b, CData& data, const jobblocks::JobInputs& in) {
    if (jobblocks::FinishStructBrs(b.builder, in)) data.SetRegistryItem259(b.builder.flags & jobblocks::kBrsInfoFlags);
}

JobBuilder* BuilderOf(const MabelInfo* info) { return info ? static_cast<JobBuilder*>(info->builder) : nullptr; }

wchar_t* CopyText(const wchar_t* text, std::uint32_t* length) {
    *length = 0;
    if (!text) return nullptr;
    std::size_t n = 0;
    while (n < kTextChars - 1 && text[n]) ++n;
    auto* copy = static_cast<wchar_t*>(GlobalBlock(kTextChars * sizeof(wchar_t)));
    if (!copy) return nullptr;
    std::memcpy(copy, text, n * sizeof(wchar_t));
    *length = static_cast<std::uint32_t>(n);
    return copy;
}

void FreeJob(VeskInfo* job) {
    if (!job) return;
    delete SettingsOf(job);
    FreeGlobalBlock(job->statusReply);
    FreeGlobalBlock(job->userText);
    FreeGlobalBlock(job->documentText);
    FreeGlobalBlock(job);
}

// The builder's view of the job block.
jobblocks::JobTexts TextsOf(const VeskInfo& job) {
    jobblocks::JobTexts t;
    t.jobFlags = job.jobFlags;
    if (job.statusReply) t.statusReply.assign(job.statusReply, job.statusReply + job.statusLength);
    if (job.userText) t.userText.assign(job.userText, job.userLength);
    if (job.documentText) t.documentText.assign(job.documentText, job.documentLength);
    t.iccNumber = job.profileValue;
    t.writer = job.writer;
    t.writerUser = job.writerUser;
    return t;
}

// A file a block names: present and readable (opened for reading, shared, and closed again).
bool Readable(const std::wstring& path) {
    if (path.empty()) return false;
    kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

std::wstring Wide(const char* ansi) {
    if (!ansi || !*ansi) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

void LogRefusal(const wchar_t* function, const std::wstring& what, const std::wstring& path) {
    driverui::DbgLogPrintfW(0, driverui::kDrvLogLineSize, L"%ls%ls(%d)\t%ls\t%ls: %ls\n", L"[ZUL]", L"exchange", 0,
                            function, what.c_str(), path.empty() ? L"(no path)" : path.c_str());
}

// The print-mode definition file of the suite's module list, whose media band output takes.
std::wstring PrintModeFilePath() {
    wchar_t path[kZULPathBufferSize] = {};
    if (ZULUtilGetModulePath(ZULModuleID_PrintModeFile, ZULArch_x64, ZULModuleKind_Module, ZULPath_Full, path) != 0)
        return {};
    return path;
}

// A printer block is handed on only with band output's media and a band output that can be
// loaded: a media the print-mode file could not convert (0) would make band output refuse the
// job after the page had been rendered. The log names the file that is missing or unreadable.
bool PrinterBlockUsable(const PRTSTRUCT& prt) {
    constexpr const wchar_t kFn[] = L"CreateStruct";
    if (prt.mediaType <= 0) {
        const std::wstring file = PrintModeFilePath();
        if (!Readable(file))
            LogRefusal(kFn, L"Print-mode file missing or unreadable", file);
        else
            LogRefusal(kFn, L"The job's media has no band-output media in the print-mode file", file);
        return false;
    }
    const std::wstring output = Wide(prt.outputModule);
    if (!Readable(output)) {
        LogRefusal(kFn, L"Output module missing or unreadable", output);
        return false;
    }
    return true;
}

// The output-module block is handed on only when every module it names can be read.
bool OutputModuleBlockUsable(const OUTMODSTRUCT& out) {
    constexpr const wchar_t kFn[] = L"CreateStruct";
    std::vector<std::wstring> files = {Wide(out.halftoneModule), Wide(out.rasterModule)};
    for (std::int32_t i = 0; out.resourceModules && i < out.resourceCount; ++i) files.push_back(Wide(out.resourceModules[i]));
    for (const std::wstring& file : files)
        if (!Readable(file)) {
            LogRefusal(kFn, L"Module missing or unreadable", file);
            return false;
        }
    return true;
}

void* CreateBlock(int type, MabelInfo* info) {
    JobBuilder* b = BuilderOf(info);
    CData* data = SettingsOf(info->job);
    if (!b || !data) return nullptr;
    jobblocks::JobSettings settings;
    jobblocks::JobModel model;
    ReadJobInputs(*data, &settings, &model);
    const jobblocks::JobTexts texts = TextsOf(*info->job);
    const jobblocks::JobInputs in{settings, model, texts};
    jobblocks::CVESKParam& builder = b->builder;
    builder.ReadVersions(model);
    if (type == 0 || type == 1) PrepareJob(*b, *data, in);
    void* block = nullptr;
    switch (type) {
    case 0:
        if (HTSTRUCT* ht = builder.AllocHTSTRUCT()) {
            builder.bGetHTSTRUCT(ht, in);
            block = ht;
        }
        break;
    case 1:
        if (PRTSTRUCT* prt = builder.AllocPRTSTRUCT()) {
            builder.bGetPRTSTRUCT(prt, in);
            if (PrinterBlockUsable(*prt)) {
                block = prt;
            } else {
                builder.ReleasePRTSTRUCT(prt);
                SetLastError(ERROR_FILE_NOT_FOUND);
            }
        }
        break;
    case 2:
        if (OUTMODSTRUCT* out = builder.AllocOUTMODSTRUCT()) {
            builder.bGetOUTMODSTRUCT(out, in);
            if (OutputModuleBlockUsable(*out)) {
                block = out;
            } else {
                builder.ReleaseOUTMODSTRUCT(out);
                SetLastError(ERROR_FILE_NOT_FOUND);
            }
        }
        break;
    default:
        return nullptr;
    }
    if (block) b->handedOut[type].insert(block);
    FinishStruct(*b, *data, in);
    return block;
}

}  // namespace

int ComparePrinterBlocksOf(CData& job, CData& printer, int ignoreLengths) {
    CVESKParam bindingA, bindingB;
    Win32JobBlockHost hostA(job, bindingA), hostB(printer, bindingB);
    jobblocks::CVESKParam a(hostA), b(hostB);
    const jobblocks::JobTexts texts;
    jobblocks::JobSettings sa, sb;
    jobblocks::JobModel ma, mb;
    ReadJobInputs(job, &sa, &ma);
    ReadJobInputs(printer, &sb, &mb);
    a.ReadVersions(ma);
    b.ReadVersions(mb);
    PRTSTRUCT* pa = a.AllocPRTSTRUCT();
    PRTSTRUCT* pb = b.AllocPRTSTRUCT();
    int result = 999;
    if (pa && pb) {
        a.bGetPRTSTRUCT(pa, {sa, ma, texts});
        b.bGetPRTSTRUCT(pb, {sb, mb, texts});
        result = jobblocks::ComparePrinterBlocks(pa, pb, ignoreLengths);
    }
    a.ReleasePRTSTRUCT(pa);
    b.ReleasePRTSTRUCT(pb);
    return result;
}

int ReleaseGlobalPrinterBlock(PRTSTRUCT* prt) {
    // Only a block of this module's form: a global block of the printer block's size.
    HGLOBAL handle = prt ? GlobalHandle(prt) : nullptr;
    if (!handle || GlobalSize(handle) != sizeof(PRTSTRUCT)) return 999;
    class Releaser : public IJobBlockHost {
    public:
        void* AllocBlock(std::size_t) override { return nullptr; }
        void FreeBlock(void* block) override { FreeGlobalBlock(block); }
        int ConvertID(int, int, std::int32_t, int, std::int32_t*) override { return jobblocks::kHostNoModule; }
        int GetCrossPageCutLength(std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) override {
            return jobblocks::kHostNoModule;
        }
        bool ReadRegistryItem(int, std::vector<std::uint8_t>*) override { return false; }
        int UpdateGrayAdjustmentPath(const std::wstring&, std::int32_t, std::int32_t, bool*, std::wstring*,
                                     std::wstring*) override {
            return jobblocks::kHostNoModule;
        }
        int UpdateColorBasePath(const std::wstring&, std::int32_t, std::int32_t, bool*, std::wstring*) override {
            return jobblocks::kHostNoModule;
        }
        void DisableCBFilePath(const std::wstring&, std::int32_t, std::int32_t) override {}
        void RemoveFile(const std::wstring&) override {}
        std::wstring GetOutputModulePath() override { return {}; }
        std::wstring GetBrsModulePath() override { return {}; }
        std::string ToAnsi(const std::wstring&) override { return {}; }
        bool IsLeadByte(std::uint8_t) override { return false; }
        void Log(int, const char*, const std::string&) override {}
    } host;
    jobblocks::CVESKParam builder(host);
    return builder.ReleasePRTSTRUCT(prt);
}

}  // namespace kv::driversystem

using namespace kv::driversystem;

extern "C" MabelInfo* WINAPI CreateMabelInfo(const MabelRequest* request) {
    if (!request || !request->printerName || !request->devMode) return nullptr;
    kv::platform::UniquePrinter printer;
    {
        HANDLE h = nullptr;
        if (!OpenPrinterW(const_cast<LPWSTR>(request->printerName), &h, nullptr)) return nullptr;
        printer.reset(h);
    }
    // The caller's DEVMODE is imported as any DEVMODE from outside: read within its own sizes.
    std::unique_ptr<kv::driverui::CData> data =
        MakeSettings(printer.get(), static_cast<const DEVMODEW*>(request->devMode), true);
    if (!data) return nullptr;
    auto builder = std::make_unique<JobBuilder>(*data);
    auto* info = static_cast<MabelInfo*>(GlobalBlock(sizeof(MabelInfo)));
    auto* job = static_cast<VeskInfo*>(GlobalBlock(sizeof(VeskInfo)));
    if (!info || !job) {
        FreeGlobalBlock(info);
        FreeGlobalBlock(job);
        return nullptr;
    }
    const std::uint32_t options = request->options ? request->options->flags : 0;
    std::uint32_t flags = kJobFlagAlways;
    if (options & 0x20) flags |= kJobFlagOption20;
    flags |= options & (0x80 | 0x100 | 0x200 | 0x400);
    if (options & 0x800) flags |= kJobFlagOption800;
    job->jobFlags = flags;
    job->userText = CopyText(request->userText, &job->userLength);
    job->documentText = CopyText(request->documentText, &job->documentLength);
    job->writer = request->writer;
    job->writerUser = request->options ? request->options->writerUser : nullptr;
    // Option 0x10: the colour adjustments' strategy is reset for the job.
    if (options & kJobOptionResetAdjustments) ResetJobSettings(*data, 0);
    job->dmColor = data->GetColor();
    job->settings = data.release();
    info->builder = builder.release();
    info->job = job;
    info->printer = printer.release();  // the record's member: DestroyMabelInfo closes it
    return info;
}

extern "C" int WINAPI DestroyMabelInfo(MabelInfo* info) {
    if (!info) return 0;
    const int held = info->job != nullptr;
    // The builder goes before the settings object its host reads.
    delete BuilderOf(info);
    FreeJob(info->job);
    if (info->printer) ClosePrinter(info->printer);  // the record's printer, opened by CreateMabelInfo
    FreeGlobalBlock(info);
    return held;
}

extern "C" void* WINAPI CreateStruct(int type, MabelInfo* info, void*, void*) {
    if (!info || !info->job) return nullptr;
    CData* data = SettingsOf(info->job);
    switch (type) {
    case 0:
    case 1:
    case 2:
        return CreateBlock(type, info);
    case 10: {
        std::int32_t low = 0, high = 0;
        if (!data) return nullptr;
        data->GetHeaderWord40(&low);
        data->GetHeaderWord42(&high);
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>((static_cast<std::uint32_t>(high) << 16) |
                                                                   (static_cast<std::uint32_t>(low) & 0xFFFF)));
    }
    case 20: {
        JobBuilder* b = BuilderOf(info);
        if (!data || !b) return nullptr;
        kv::driverui::Text path;
        if (!data->ReadDriverInfoKeyPath(11, path)) path.clear();
        auto* block = static_cast<wchar_t*>(GlobalBlock(kPathBlockBytes));
        if (!block) return nullptr;
        const std::size_t n = std::min(path.size(), kPathBlockBytes / sizeof(wchar_t) - 1);
        std::memcpy(block, path.data(), n * sizeof(wchar_t));
        b->pathBlocks.insert(block);
        return block;
    }
    default:
        return nullptr;
    }
}

extern "C" void* WINAPI DestroyStruct(int type, void* block, MabelInfo* info) {
    JobBuilder* b = BuilderOf(info);
    if (!b) return nullptr;
    switch (type) {
    case 0:
    case 1:
    case 2: {
        if (!block) {
            if (type != 2) b->builder.error = kv::jobblocks::kBuilderBadArgument;
            return nullptr;
        }
        // Only a block this builder handed out is taken back.
        if (b->handedOut[type].erase(block) != 1) return nullptr;
        int r = 0;
        if (type == 0) r = b->builder.ReleaseHTSTRUCT(static_cast<HTSTRUCT*>(block));
        if (type == 1) r = b->builder.ReleasePRTSTRUCT(static_cast<PRTSTRUCT*>(block));
        if (type == 2) r = b->builder.ReleaseOUTMODSTRUCT(static_cast<OUTMODSTRUCT*>(block));
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(r));
    }
    case 20:
        if (!block || b->pathBlocks.erase(block) != 1) return nullptr;
        FreeGlobalBlock(block);
        return reinterpret_cast<void*>(1);
    default:
        return nullptr;
    }
}

extern "C" int WINAPI ZULGetPrintInfo(MabelInfo* info, kv::jobblocks::PrintInfo* record) {
    if (!info || !info->job || !record || record->size != 32 || record->version != 2) return 0;
    JobBuilder* b = BuilderOf(info);
    CData* data = SettingsOf(info->job);
    if (!b || !data) return 0;
    kv::jobblocks::JobSettings settings;
    kv::jobblocks::JobModel model;
    ReadJobInputs(*data, &settings, &model);
    const kv::jobblocks::JobTexts texts = TextsOf(*info->job);
    return b->builder.GetPrintInfo({settings, model, texts}, record) ? 1 : 0;
}
