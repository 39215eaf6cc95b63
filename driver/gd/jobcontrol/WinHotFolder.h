// The hot-folder output's Windows host: files and folders through the file seam (so a full disk
// can be injected), job-folder names from the system UUID generator, the driver wait on the
// clock seam and the output stage's log lines. What the driver-side utility library, the UI
// module's DEVMODE writer, the spooler and the registry-service module give is handed in as
// functions by the binder of the output context. Windows only.
#pragma once

#ifdef _WIN32
#include <functional>

#include "driver/gd/jobcontrol/HotFolderOutput.h"

namespace kv::jobcontrol {

class Win32HotFolderHost : public JcHotFolderHost {
public:
    std::function<bool(JcHotFolderInfo*)> hotFolderInfo;
    std::function<bool(const JcHotFolderJobInfo&)> jobInfoWriter;
    std::function<bool(const void*, const std::u16string&)> devmodeWriter;
    std::function<bool(CJobCon*, JcSystemTime*)> submitted;
    std::function<bool()> recoverOption;

    bool CreateUuid(std::u16string* text) override;
    bool GetHotFolderInfo(JcHotFolderInfo* info) override { return hotFolderInfo && hotFolderInfo(info); }
    bool WriteJobInfo(const JcHotFolderJobInfo& info) override { return jobInfoWriter && jobInfoWriter(info); }
    bool WriteDevmode(const void* devmode, const std::u16string& path) override
    {
        return devmodeWriter && devmodeWriter(devmode, path);
    }
    bool JobSubmitted(CJobCon* job, JcSystemTime* time) override { return submitted && submitted(job, time); }
    bool RecoverOption() override { return recoverOption && recoverOption(); }
    bool Exists(const std::u16string& path) override;
    bool MakeFolder(const std::u16string& path) override;
    bool RemoveFolder(const std::u16string& path) override;
    bool Move(const std::u16string& from, const std::u16string& to) override;
    bool Delete(const std::u16string& path) override;
    bool CreateEmptyFile(const std::u16string& path) override;
    std::unique_ptr<JcPageFile> CreatePageFile(const std::u16string& path) override;
    bool ClosePageFile(std::unique_ptr<JcPageFile> file) override;
    void Wait(std::uint32_t ms) override;
    std::uint32_t LastError() override;
    void Log(int level, const char* function, const std::string& message) override;
};

}  // namespace kv::jobcontrol
#endif
