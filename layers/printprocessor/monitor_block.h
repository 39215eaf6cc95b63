// The print-processor stand-in's job-monitor block: a JCMonitorBlock whose view is a real file
// mapping guarded by a real mutex, as the caller of job control provides it, with the control
// word, the progress and the sheet counters readable and writable by tests. Windows only.
#pragma once

#ifdef _WIN32
#include <cstdint>

#include "driver/gd/jobcontrol/JobBlock.h"
#include "platform/handles.h"

namespace kv::printprocessor {

class MonitorBlock {
public:
    MonitorBlock();
    kv::jobcontrol::JCMonitorBlock* Get() { return &m_block; }
    bool Ready() const { return m_view.get() != nullptr; }
    void SetControl(std::int32_t control);
    std::uint32_t Word(std::size_t offset) const;
    void SetWord(std::size_t offset, std::uint32_t value);

private:
    kv::jobcontrol::JCMonitorBlock m_block{};
    kv::platform::UniqueHandle m_mapping, m_mutex;
    kv::platform::UniqueView m_view;
};

}  // namespace kv::printprocessor
#endif
