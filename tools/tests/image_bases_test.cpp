// Every DLL of the build loads at the image base its file asks for, all of them in one process at
// once: no two overlap and none sits where a system DLL wants to be, so the loader never
// relocates one (cmake/kv.cmake, kv_image_bases).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "layers/driverinstall/module_names.h"
#include "platform/handles.h"

namespace {

namespace fs = std::filesystem;

// The base the file's optional header asks for; 0 when the file is no PE image of this build's
// architecture.
uint64_t PreferredBase(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    IMAGE_DOS_HEADER dos{};
    if (!in.read(reinterpret_cast<char*>(&dos), sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return 0;
    IMAGE_NT_HEADERS nt{};
    in.seekg(dos.e_lfanew);
    if (!in.read(reinterpret_cast<char*>(&nt), sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE) return 0;
    if (nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) return 0;
    return nt.OptionalHeader.ImageBase;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(ImageBases, EveryDllOfTheBuildLoadsAtTheBaseItsFileAsksFor)
{
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const fs::path folder = fs::path(self).parent_path();
    std::vector<kv::platform::UniqueModule> loaded;  // all at once, to the end
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != L".dll") continue;
        const std::wstring name = entry.path().filename().wstring();
        SCOPED_TRACE(Narrow(name));
        const uint64_t preferred = PreferredBase(entry.path());
        ASSERT_NE(preferred, 0u) << "not an image of this build";
        // Mapped as an image, its imports and entry point left alone.
        HMODULE module = ::LoadLibraryExW(entry.path().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(module, nullptr) << ::GetLastError();
        loaded.emplace_back(module);
        names.push_back(name);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(module), preferred) << std::hex << "at 0x" << reinterpret_cast<uintptr_t>(module)
                                                                  << ", its file asks for 0x" << preferred;
    }
    // The folder is the build's: the driver's modules are among them.
    for (const wchar_t* module : {kv::layers::modules::kTavisk, kv::layers::modules::kSelby, kv::layers::modules::kNorthcott}) {
        bool found = false;
        for (const auto& name : names) found = found || ::lstrcmpiW(name.c_str(), module) == 0;
        EXPECT_TRUE(found) << Narrow(module);
    }
}

}  // namespace
