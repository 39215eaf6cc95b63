#include "printer_fixture.h"

TestPrinterQueue::TestPrinterQueue(const std::wstring& base, const std::wstring& libraryName)
    : kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(base), libraryName)
{
}
