// Fairholt as gray adjustment uses it: loaded by full path, the seven exports bound by name and
// called on real files.
#include "station/colorcorrection/Fairholt.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A null module means the running executable, so the DLL is taken from beside the test and not
// from the search path.
std::wstring HereDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path().wstring();
}

// Binary mode keeps the bytes free of newline translation. A file that does not open reads as
// empty.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& p, const std::vector<unsigned char>& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class FairholtDll : public ::testing::Test {
protected:
    // A failed load ends SetUp at the assertion, but TearDown still runs, hence its null check
    // before FreeLibrary.
    void SetUp() override {
        const std::wstring path = HereDir() + L"\\Fairholt.dll";
        m_module = LoadLibraryW(path.c_str());
        ASSERT_NE(nullptr, m_module);
        Init = Bind<GAVRIL_Init_t>("GAVRIL_Init");
        DoEnhance = Bind<GAVRIL_DoEnhance_t>("GAVRIL_DoEnhance");
        Exit = Bind<GAVRIL_Exit_t>("GAVRIL_Exit");
        ColorBaseUpdate = Bind<GAVRIL_ColorBaseUpdate_t>("GAVRIL_ColorBaseUpdate");
        GetParameter = Bind<GAVRIL_GetParameter_t>("GAVRIL_GetParameter");
        GetPaperKind = Bind<GAVRIL_GetPaperKind_t>("GAVRIL_GetPaperKind");
        GetGrayDataSize = Bind<GAVRIL_GetGrayDataSize_t>("GAVRIL_GetGrayDataSize");
        // The process id keeps test processes running at the same time out of each other's files.
        m_dir = std::filesystem::temp_directory_path() / ("fairholt_test_" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a leftover file cannot break the
        // teardown.
        std::filesystem::remove_all(m_dir, ec);
        if (m_module) FreeLibrary(m_module);
    }
    template <class F>
    F Bind(const char* name) {
        F f = reinterpret_cast<F>(GetProcAddress(m_module, name));
        // A fatal assertion cannot be used in a function that returns a value. This one goes on,
        // so each missing export is reported by name.
        EXPECT_NE(nullptr, f) << name;
        return f;
    }

    HMODULE m_module = nullptr;
    std::filesystem::path m_dir;
    GAVRIL_Init_t Init = nullptr;
    GAVRIL_DoEnhance_t DoEnhance = nullptr;
    GAVRIL_Exit_t Exit = nullptr;
    GAVRIL_ColorBaseUpdate_t ColorBaseUpdate = nullptr;
    GAVRIL_GetParameter_t GetParameter = nullptr;
    GAVRIL_GetPaperKind_t GetPaperKind = nullptr;
    GAVRIL_GetGrayDataSize_t GetGrayDataSize = nullptr;
};

}  // namespace

TEST_F(FairholtDll, AllSevenOnARealFile) {
    int size = 0;
    EXPECT_EQ(0, GetGrayDataSize(&size));
    EXPECT_EQ(26, size);

    const int balance[3] = {-2, 0, 3}, density = 10;
    const int gradation[18] = {64, 128, 191, 80, 140, 200, 64, 128, 191, 64, 128, 191, 64, 128, 191, 64, 128, 191};
    GAVRIL_HANDLE h = nullptr;
    ASSERT_EQ(0, Init(balance, &density, gradation, &h));
    ASSERT_NE(nullptr, h);

    unsigned char px[6] = {128, 128, 128, 0, 0, 0};
    EXPECT_EQ(0, DoEnhance(h, 2, px, px));
    EXPECT_NE(128, px[0]);  // balance, density and the bent red curve
    // Black stays black: balance -2 stops at 0, and density and the curve both start at 0.
    EXPECT_EQ(0, px[3]);

    // A 100-byte file: bytes 0 to 25 change, the rest and the length stay.
    const auto file = m_dir / L"gray.dat";
    std::vector<unsigned char> hundred(100);
    for (int i = 0; i < 100; ++i) hundred[i] = static_cast<unsigned char>(0x80 + i);
    WriteBytes(file, hundred);
    ASSERT_EQ(0, ColorBaseUpdate(h, 1, file.c_str()));
    const auto after = ReadBytes(file);
    ASSERT_EQ(100u, after.size());
    // The file holds the nine inputs first and then the nine outputs, so 80, 140, 200 land at
    // bytes 17 to 19 although they come fourth to sixth in the gradation array.
    const unsigned char head[26] = {0x47, 0x01, 0, 0, 0xFE, 0x00, 0x03, 10, 64, 128, 191, 64, 128, 191, 64, 128, 191,
                                    80, 140, 200, 64, 128, 191, 64, 128, 191};
    for (int i = 0; i < 26; ++i) EXPECT_EQ(head[i], after[i]) << i;
    for (int i = 26; i < 100; ++i) EXPECT_EQ(hundred[i], after[i]) << i;

    int b[3] = {}, d = 0, g[18] = {};
    ASSERT_EQ(0, GetParameter(b, &d, g, file.c_str()));
    EXPECT_EQ(-2, b[0]);
    EXPECT_EQ(0, b[1]);
    EXPECT_EQ(3, b[2]);
    EXPECT_EQ(10, d);
    // The reader undoes that regrouping, so the array comes back in the order given to Init.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(gradation[i], g[i]) << i;
    int kind = 7;
    EXPECT_EQ(0, GetPaperKind(&kind, file.c_str()));
    EXPECT_EQ(1, kind);
    EXPECT_EQ(0, Exit(h));
}

TEST_F(FairholtDll, MissingAndBadFiles) {
    const auto missing = m_dir / L"missing.dat";
    int b[3] = {5, 5, 5}, d = 5, g[18] = {};
    // The missing file leaves the preset 5s in place, unlike the file of zeros below, which gives
    // the same code.
    EXPECT_EQ(-1900, GetParameter(b, &d, g, missing.c_str()));
    EXPECT_EQ(5, b[0]);
    int kind = 7;
    EXPECT_EQ(0, GetPaperKind(&kind, missing.c_str()));
    EXPECT_EQ(7, kind);

    const auto zeros = m_dir / L"zeros.dat";
    WriteBytes(zeros, std::vector<unsigned char>(26, 0));
    EXPECT_EQ(-1900, GetParameter(b, &d, g, zeros.c_str()));
    // The length is right but the mark is missing, so the defaults replace the 5s.
    EXPECT_EQ(0, b[0]);
    EXPECT_EQ(0, d);
    EXPECT_EQ(64, g[0]);
    EXPECT_EQ(191, g[17]);
    // Cuts the file to two bytes, which is too short for a record but enough for the paper kind.
    WriteBytes(zeros, {0x47, 0xFF});
    EXPECT_EQ(0, GetPaperKind(&kind, zeros.c_str()));
    EXPECT_EQ(-1, kind);

    const int density = 3;
    GAVRIL_HANDLE h = nullptr;
    ASSERT_EQ(0, Init(nullptr, &density, nullptr, &h));
    // The update needs an existing file: it reports the failure and must not create one.
    EXPECT_EQ(-2600, ColorBaseUpdate(h, 0, missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(0, ColorBaseUpdate(h, 0, nullptr));

    // Readable but not writable (another program holds it open against writers): the failure
    // is reported and the file keeps its bytes.
    const auto locked = m_dir / L"locked.dat";
    WriteBytes(locked, std::vector<unsigned char>(26, 0));
    // Sharing for reading only makes any open for writing fail while this handle lives, yet reads
    // still succeed.
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    EXPECT_EQ(-2600, ColorBaseUpdate(h, 0, locked.c_str()));
    // Must be closed before the update below, which repeats the failed call and now succeeds,
    // showing that the holder was the cause.
    CloseHandle(holder);
    EXPECT_EQ(std::vector<unsigned char>(26, 0), ReadBytes(locked));
    EXPECT_EQ(0, ColorBaseUpdate(h, 0, locked.c_str()));
    EXPECT_EQ(0x47, ReadBytes(locked)[0]);
    EXPECT_EQ(3, ReadBytes(locked)[7]);
    EXPECT_EQ(0, Exit(h));

    // A marker address that is only compared, to show that a failed Init does not write the
    // handle.
    GAVRIL_HANDLE untouched = reinterpret_cast<GAVRIL_HANDLE>(this);
    EXPECT_EQ(-1000, Init(nullptr, nullptr, nullptr, &untouched));
    EXPECT_EQ(reinterpret_cast<GAVRIL_HANDLE>(this), untouched);
}
