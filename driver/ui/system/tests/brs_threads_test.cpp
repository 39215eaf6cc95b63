// Eight threads of 200 jobs each on three printers deciding and expanding their BRS files over
// one process list: the utility library's look-up of one thread waits until another thread looks
// up too (which a lock held across the call would prevent), every job gets its own printer's
// files, every expanded file a job can read is whole, and each printer's file is expanded from
// its compressed file.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/ui/jobblocks/BrsFiles.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"
#include "driver/ui/system/FilePathCache.h"

namespace kv::driversystem {
namespace {

PathText U16(const std::wstring& s) { return PathText(s.begin(), s.end()); }
std::wstring W(const PathText& s) { return std::wstring(s.begin(), s.end()); }

// The library: paths of the printer; the first look-up waits for a second one to start.
class RendezvousLibrary : public IPathLibrary {
public:
    int GetBRSFile(const PathText& printer, std::int32_t media, std::int32_t, PathText& compressed, PathText& expanded,
                   bool& existExpand) override {
        {
            std::unique_lock<std::mutex> lock(m_);
            ++inFlight_;
            ++calls_;
            cv_.notify_all();
            if (calls_ == 1) cv_.wait(lock, [&] { return inFlight_ >= 2; });
            met_ = met_ || inFlight_ >= 2;
        }
        const std::string m = std::to_string(media);
        compressed = printer + u"_" + PathText(m.begin(), m.end()) + u".brz";
        expanded = printer + u"_" + PathText(m.begin(), m.end()) + u".brs";
        existExpand = false;
        std::lock_guard<std::mutex> lock(m_);
        --inFlight_;
        return 0;
    }
    int GetColorBaseFile(const PathText&, std::int32_t, std::int32_t, PathText&) override { return 7; }
    int GetGrayAdjustFilePath(const PathText&, std::int32_t, std::int32_t, PathText&, PathText&) override { return 7; }
    bool Met() {
        std::lock_guard<std::mutex> lock(m_);
        return met_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int inFlight_ = 0, calls_ = 0;
    bool met_ = false;
};

// Files shared by all jobs; a write replaces a file whole (as the rename does).
class Disk {
public:
    std::vector<std::uint8_t> Read(const std::wstring& path, bool* found) {
        std::lock_guard<std::mutex> lock(m_);
        auto it = files_.find(path);
        *found = it != files_.end();
        return *found ? it->second : std::vector<std::uint8_t>();
    }
    void Write(const std::wstring& path, std::vector<std::uint8_t> data) {
        std::lock_guard<std::mutex> lock(m_);
        files_[path] = std::move(data);
        ++writes_;
    }
    void Remove(const std::wstring& path) {
        std::lock_guard<std::mutex> lock(m_);
        files_.erase(path);
    }
    int Writes() {
        std::lock_guard<std::mutex> lock(m_);
        return writes_;
    }

private:
    std::mutex m_;
    std::map<std::wstring, std::vector<std::uint8_t>> files_;
    int writes_ = 0;
};

// The seam of one job over the shared list and disk; the compressed form is (count, byte): the
// expanded file is `count` copies of the byte.
class JobBrsHost : public jobblocks::IBrsFileHost {
public:
    JobBrsHost(FilePathCache& cache, IPathLibrary& library, Disk& disk) : cache_(cache), library_(library), disk_(disk) {}
    int UpdateBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range, bool* existExpand, bool* abort,
                          std::wstring* compressed, std::wstring* expanded) override {
        PathText c, e;
        const int r = cache_.UpdateBRSFilePath(&library_, U16(printer), media, range, *existExpand, *abort, c, e);
        *compressed = W(c);
        *expanded = W(e);
        return r;
    }
    void DisableBRSFilePath(const std::wstring& printer, std::int32_t media, std::int32_t range) override {
        cache_.DisableBRSFilePath(U16(printer), media, range);
    }
    bool FileExists(const std::wstring& path) override {
        bool found = false;
        disk_.Read(path, &found);
        return found;
    }
    jobblocks::BrsRead ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>* data) override {
        bool found = false;
        *data = disk_.Read(path, &found);
        return !found ? jobblocks::BrsRead::kOpenFailed : data->empty() ? jobblocks::BrsRead::kEmpty : jobblocks::BrsRead::kOk;
    }
    int ExpandModuleData(const std::uint8_t* source, std::uint8_t* destination, std::int32_t* size) override {
        if (!destination) {
            *size = source[0];
            return jobblocks::kExpandTooSmall;
        }
        for (int i = 0; i < source[0]; ++i) destination[i] = source[1];
        *size = source[0];
        return jobblocks::kExpandDone;
    }
    bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& data) override {
        disk_.Write(path, data);
        return true;
    }
    void RemoveFile(const std::wstring& path) override { disk_.Remove(path); }
    void Log(int, const char*, const std::string&) override {}

private:
    FilePathCache& cache_;
    IPathLibrary& library_;
    Disk& disk_;
};

TEST(BrsThreads, EightThreadsOfTwoHundredJobsOnThreePrinters) {
    FilePathCache cache;
    RendezvousLibrary library;
    Disk disk;
    const std::wstring printers[3] = {L"KV470 A", L"KV470 B", L"KV470 C"};
    for (int p = 0; p < 3; ++p)
        for (int media = 257; media <= 258; ++media)
            disk.Write(printers[p] + L"_" + std::to_wstring(media) + L".brz",
                       {static_cast<std::uint8_t>(100 + 10 * p + (media - 257)), static_cast<std::uint8_t>('a' + p)});
    const int written = disk.Writes();
    std::atomic<int> wrongPaths{0}, shortFiles{0}, notApplied{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            jobblocks::testing::MemoryJobBlockHost blocks;
            JobBrsHost host(cache, library, disk);
            for (int job = 0; job < 200; ++job) {
                const int p = (t + job) % 3, media = 257 + job % 2;
                jobblocks::JobSettings s;
                s.printerName = printers[p];
                jobblocks::JobModel m;
                m.baseMediaValid = true;
                m.baseMediaId = media;
                const jobblocks::JobTexts texts;
                jobblocks::CVESKParam builder(blocks);
                if (!jobblocks::bIsBRS(builder, host, {s, m, texts})) {
                    ++notApplied;
                    continue;
                }
                const std::wstring expected = printers[p] + L"_" + std::to_wstring(media) + L".brs";
                if (builder.m_lpszBRSFileExp != expected) ++wrongPaths;
                bool found = false;
                const std::vector<std::uint8_t> file = disk.Read(builder.m_lpszBRSFileExp, &found);
                const std::size_t whole = static_cast<std::size_t>(100 + 10 * p + (media - 257));
                if (!found || file.size() != whole || file.back() != static_cast<std::uint8_t>('a' + p)) ++shortFiles;
                // Now and then a job's file goes bad: its entry is disabled and the next job expands again.
                if (job % 50 == 49) cache.DisableBRSFilePath(U16(printers[p]), media, 0);
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_TRUE(library.Met()) << "the library was never asked by two threads at once";
    EXPECT_EQ(notApplied.load(), 0);
    EXPECT_EQ(wrongPaths.load(), 0);
    EXPECT_EQ(shortFiles.load(), 0);
    EXPECT_GE(disk.Writes() - written, 6) << "each printer's files expanded";
    EXPECT_EQ(cache.Entries().size(), 6u) << "one entry a printer and media";
}

}  // namespace
}  // namespace kv::driversystem
