// The demo's job-control step (demo_jobcontrol.cpp): a hot-folder job through Northcott.
#pragma once

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "layers/rendering/ppm_image.h"
#include "tools/demo/demo_steps.h"

#include <string>
#include <vector>

namespace kvdemo {

// A filled box of the recorded page: left, top, right (exclusive), bottom (exclusive), colour
// 0x00BBGGRR.
struct DemoBox {
    int32_t left, top, right, bottom;
    uint32_t colour;
};

struct JobControlRun {
    bool started = false;
    DWORD sendResult = 0, endResult = 0;
    std::vector<DemoBox> boxes;
    std::wstring jobFolder;                 // the job folder that arrived (removed after reading)
    kv::hotfolder::JobFolderView view;
    kvrender::PpmImage sheet;               // page0001.bmp as RGB
    int64_t wrongPixels = 0;                // pixels of the boxes not in their colour
    std::wstring sheetPng;                  // kvdemo_sheet.png
};

// The boxes of the demo's sheet of `width` x `lines` pixels.
std::vector<DemoBox> DemoSheetBoxes(int width, int lines);
// A recorded page (page header, page-begin, one box record per box, page-end).
Bytes RecordedBoxPage(const std::vector<DemoBox>& boxes);
// The demo's page: the boxes, then a pen and a stroked zigzag in the bottom margin and a brush
// and a filled triangle in the top right corner.
Bytes RecordedDemoPage(const std::vector<DemoBox>& boxes, int width, int lines);

// Runs the hot-folder job of one sheet of the page size through Northcott's exports, reads the
// job folder back as the print manager does and checks and writes the sheet.
bool PrintThroughJobControl(const PageSettings& settings, JobControlRun& run, const Say& say, std::string* error);

}  // namespace kvdemo
