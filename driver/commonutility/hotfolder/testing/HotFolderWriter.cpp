#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"

#include <cstring>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kv::hotfolder::testing {

namespace fs = std::filesystem;

std::vector<uint8_t> PagePixels(int page, int32_t width, int32_t height)
{
    const uint32_t stride = BitmapStride(width);
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height > 0 ? height : 0), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            p[0] = static_cast<uint8_t>(page * 37 + x);
            p[1] = static_cast<uint8_t>(page * 11 + y);
            p[2] = static_cast<uint8_t>(x ^ y ^ page);
        }
    return pixels;
}

std::vector<uint8_t> PageFile(int page, int32_t width, int32_t height)
{
    uint8_t header[kBitmapHeaderSize] = {};
    if (!BuildBitmapHeader(width, height, header)) return {};
    std::vector<uint8_t> file(header, header + kBitmapHeaderSize);
    const std::vector<uint8_t> pixels = PagePixels(page, width, height);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

std::vector<uint8_t> JobDevMode(const std::wstring& queueName, int16_t paperSize)
{
    std::vector<uint8_t> bytes(kJobDevModeSize, 0);
    // dmDeviceName: 32 UTF-16 characters at 0.
    for (size_t i = 0; i < queueName.size() && i < 31; ++i) {
        const uint16_t c = static_cast<uint16_t>(queueName[i]);
        std::memcpy(&bytes[i * 2], &c, 2);
    }
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    put16(64, 0x401);  // dmSpecVersion
    put16(68, 220);    // dmSize
    put16(70, 796);    // dmDriverExtra
    put16(78, static_cast<uint16_t>(paperSize));
    put16(86, 1);      // dmCopies
    put16(220, 0x1000);
    return bytes;
}

JobFolderWriter::JobFolderWriter(fs::path hotFolder, std::wstring uuid, JobInfo info)
    : m_hot(std::move(hotFolder)), m_uuid(std::move(uuid)), m_info(std::move(info))
{
    m_devMode = JobDevMode(m_info.queuename);
}

JobFolderWriter::~JobFolderWriter() { Release(); }

fs::path JobFolderWriter::JobFolder() const { return m_hot / kSpoolFolderName / m_uuid; }

fs::path JobFolderWriter::WorkFolder() const
{
    return m_hot / kTempFolderName / (std::wstring(kWorkFolderPrefix) + std::to_wstring(m_info.jobid));
}

bool JobFolderWriter::Begin()
{
    std::error_code error;
    fs::create_directories(WorkFolder(), error);
    if (error) return false;
    fs::create_directories(JobFolder(), error);
    return !error;
}

bool JobFolderWriter::WriteThenMove(const std::wstring& name, const std::vector<uint8_t>& bytes)
{
    const fs::path work = WorkFolder() / name;
    {
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code error;
    fs::rename(work, JobFolder() / name, error);
    return !error;
}

bool JobFolderWriter::WriteJobInfo() { return WriteThenMove(kJobInfoFileName, FormatJobInfo(m_info)); }

bool JobFolderWriter::WriteDevMode()
{
    std::vector<uint8_t> bytes = m_devMode;
    if (m_devModeBytes < bytes.size()) bytes.resize(m_devModeBytes);
    return WriteThenMove(kDevModeFileName, bytes);
}

std::vector<uint8_t> JobFolderWriter::PageBytes(int page) const
{
    std::vector<uint8_t> bytes = PageFile(page, m_width, m_height);
    const auto cut = m_truncated.find(page);
    if (cut != m_truncated.end() && cut->second < bytes.size()) bytes.resize(cut->second);
    return bytes;
}

bool JobFolderWriter::WritePage(int page)
{
    if (m_skipped.count(page)) return true;
    return WriteThenMove(PageFileName(page), PageBytes(page));
}

bool JobFolderWriter::End()
{
    {
        std::ofstream end(JobFolder() / kJobEndFileName, std::ios::binary | std::ios::trunc);
        if (!end) return false;
    }
    std::error_code error;
    fs::remove_all(WorkFolder(), error);
    return !error;
}

bool JobFolderWriter::WriteAll(int pages)
{
    if (!Begin() || !WriteJobInfo() || !WriteDevMode()) return false;
    for (int page = 1; page <= pages; ++page)
        if (!WritePage(page)) return false;
    return End();
}

bool JobFolderWriter::HoldJobInfo()
{
#ifdef _WIN32
    Release();
    m_held.reset(::CreateFileW((JobFolder() / kJobInfoFileName).wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(m_held);
#else
    return false;
#endif
}

void JobFolderWriter::Release()
{
#ifdef _WIN32
    m_held.reset();
#endif
}

}  // namespace kv::hotfolder::testing
