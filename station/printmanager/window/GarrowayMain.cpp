// Garroway.exe: the print manager's one application object, with the maintenance tool's paper
// list for the printers' paper names.
#include "station/printmanager/window/GarrowayApp.h"

#include <utility>

bool GarrowayPaperTypeList(const std::wstring& queue, int languageId, std::vector<std::pair<std::wstring, uint32_t>>& list);

namespace {

struct CGarrowayProgram : CGarrowayApp {
    CGarrowayProgram()
    {
        m_paperTypes = [](const std::wstring& queue, int languageId, std::vector<PAPER_TYPE_INFO>& list) {
            std::vector<std::pair<std::wstring, uint32_t>> items;
            if (!GarrowayPaperTypeList(queue, languageId, items)) return false;
            for (const auto& [name, id] : items) {
                PAPER_TYPE_INFO info{};
                lstrcpynW(info.strName, name.c_str(), 260);
                info.nId = id;
                list.push_back(info);
            }
            return true;
        };
    }
};

}  // namespace

CGarrowayProgram theApp;
