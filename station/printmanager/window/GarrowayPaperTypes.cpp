// The paper types of a standard queue for the print manager, from the maintenance tool's list
// (kept apart: the tool's item record and the settings API's share a name).
#include "station/maintenance/MainteUtil.h"

#include <string>
#include <utility>
#include <vector>

bool GarrowayPaperTypeList(const std::wstring& queue, int languageId, std::vector<std::pair<std::wstring, uint32_t>>& list)
{
    std::vector<YotItem> items;
    if (!GetYotItemList(CString(queue.c_str()), languageId, items)) return false;
    for (const YotItem& item : items) list.emplace_back(item.Text, item.Id);
    return true;
}
