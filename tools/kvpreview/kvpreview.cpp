// kvpreview: every sheet of a recorded job drawn by the job-control module's preview into PNG
// files a person can look at.
//   kvpreview sample <folder> [poster]
//       writes a small recorded job into <folder> (three pages of coloured boxes, one a sheet;
//       with "poster", one page printed over four tiles) and prints its page files
//   kvpreview render <png folder> [--scale S] <page file>...
//       renders each sheet (each poster tile a sheet, and the whole poster) at scale S (0.25 by
//       default) into <png folder>\sheet-001.png, ... and poster-001.png, ...
// Exit code 0 when every picture was written, 1 when a rendering or a file failed, 2 on bad
// arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tools/kit/PngWriter.h"
#include "platform/handles.h"
#include "tools/kvpreview/preview_job.h"

namespace {

std::wstring SelfFolder()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    dir.resize(dir.find_last_of(L'\\') + 1);
    return dir;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

int Usage()
{
    std::fprintf(stderr,
                 "usage: kvpreview sample <folder> [poster]\n"
                 "       kvpreview render <png folder> [--scale S] <page file>...\n");
    return 2;
}

int Sample(const std::wstring& folder, bool poster)
{
    const std::wstring info = kv::kvpreview::WriteSampleDriverInfo(SelfFolder());
    // Sheets of 2100 x 2970 pixels at 360 dpi; a poster page covers four of them.
    std::string description =
        "print_width = 2100\nprint_height = 2970\nres_x = 360\nres_y = 360\norientation = 1\n"
        "cache_capacity = 64\ndriver_info = " + Narrow(info) + "\n";
    std::vector<std::vector<kv::kvpreview::SampleBox>> pages;
    if (poster) {
        description += "page_width = 4200\npage_height = 5940\nposter_kind = -1   # four tiles\nsetting_flags = 0x1\n";
        pages.push_back({{200, 200, 4000, 5740, 0x0000FF}, {1980, 2850, 2220, 3090, 0xFF0000, true}});
    } else {
        description += "page_width = 2100\npage_height = 2970\n";
        pages.push_back({{200, 200, 1900, 800, 0x0000FF}});
        pages.push_back({{200, 200, 1000, 2700, 0x00FF00}, {1100, 200, 1900, 2700, 0xFF0000}});
        pages.push_back({{900, 1300, 1200, 1600, 0x000000}});
    }
    std::string error;
    const auto files = kv::kvpreview::WriteRecordedJob(folder, description, pages, &error);
    if (files.empty()) {
        std::fprintf(stderr, "kvpreview: %s\n", error.c_str());
        return 1;
    }
    for (const auto& f : files) std::printf("%ls\n", f.c_str());
    return 0;
}

int Render(const std::wstring& folder, float scale, const std::vector<std::wstring>& pages)
{
    kv::platform::UniqueModule module(
        LoadLibraryW((SelfFolder() + (sizeof(void*) == 8 ? L"Northcott.dll" : L"Northcott32.dll")).c_str()));
    if (!module) {
        std::fprintf(stderr, "kvpreview: the job-control module cannot be loaded\n");
        return 1;
    }
    std::vector<kv::kvpreview::Picture> pictures;
    std::string error;
    const bool ok = kv::kvpreview::RenderJob(module.get(), pages, scale, &pictures, &error);
    CreateDirectoryW(folder.c_str(), nullptr);
    int failed = ok ? 0 : 1;
    for (const auto& p : pictures) {
        const std::wstring path = folder + L"\\" + p.name + L".png";
        const bool written = afx::testing::WritePng(path, p.width, p.height, p.rgb);
        std::printf("%ls: %ux%u %s\n", path.c_str(), p.width, p.height, written ? "written" : "NOT written");
        failed |= written ? 0 : 1;
    }
    if (!ok) std::fprintf(stderr, "kvpreview: %s\n", error.c_str());
    return failed;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return Usage();
    const std::wstring command = argv[1];
    if (command == L"sample") {
        if (argc > 4 || (argc == 4 && std::wcscmp(argv[3], L"poster") != 0)) return Usage();
        return Sample(argv[2], argc == 4);
    }
    if (command != L"render") return Usage();
    float scale = 0.25f;
    int i = 3;
    if (i + 1 < argc && std::wcscmp(argv[i], L"--scale") == 0) {
        scale = std::wcstof(argv[i + 1], nullptr);
        if (!(scale > 0.0f && scale <= 4.0f)) return Usage();
        i += 2;
    }
    std::vector<std::wstring> pages(argv + i, argv + argc);
    if (pages.empty()) return Usage();
    return Render(argv[2], scale, pages);
}
