#include "layers/printprocessor/monitor_block.h"

#include <cstring>

namespace kv::printprocessor {

MonitorBlock::MonitorBlock()
    : m_mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr)),
      m_mutex(CreateMutexW(nullptr, FALSE, nullptr))
{
    if (!m_mapping || !m_mutex) return;
    m_view.reset(MapViewOfFile(m_mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    m_block.hViewMapping.value = m_mapping.get();
    m_block.hViewMutex.value = m_mutex.get();
}

void MonitorBlock::SetControl(std::int32_t control)
{
    WaitForSingleObject(m_mutex.get(), INFINITE);
    SetWord(kv::jobcontrol::kViewControl, static_cast<std::uint32_t>(control));
    ReleaseMutex(m_mutex.get());
}

std::uint32_t MonitorBlock::Word(std::size_t offset) const
{
    std::uint32_t v = 0;
    if (m_view) std::memcpy(&v, static_cast<const std::uint8_t*>(m_view.get()) + offset, 4);
    return v;
}

void MonitorBlock::SetWord(std::size_t offset, std::uint32_t value)
{
    if (m_view) std::memcpy(static_cast<std::uint8_t*>(m_view.get()) + offset, &value, 4);
}

}  // namespace kv::printprocessor
