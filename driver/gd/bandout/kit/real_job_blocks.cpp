/*
 * Builds the printer, halftone and output-module blocks of a test job by running the driver's own
 * settings object and block builder over an in-memory KV470 printer. Make installs the model
 * files, selects media, colour mode and quality from the job's numbers, reads the resulting
 * inputs, applies the job's overrides and then fills the three blocks in turn. Identifiers are
 * translated through PrintMode.xml, both when Make picks settings and when the builder's host
 * converts a media id. The finished object keeps the builder alive, because its destructor hands
 * the blocks back to it.
 */
#include "driver/gd/bandout/kit/real_job_blocks.h"

#include "driver/gd/bandout/kit/test_platform.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"
#include "driver/ui/modeldata/kit/MemoryModelHost.h"
#include "driver/ui/system/JobBlockInputs.h"

namespace kvtest {
namespace {

namespace jb = kv::jobblocks;
namespace ui = kv::driverui;
namespace md = kv::modeldata;

// Never dereferenced here: it is only the key that ties the entry in engine.printers to the
// CreateCData call.
const ui::PrinterHandle kHandle = reinterpret_cast<ui::PrinterHandle>(0x470);

std::vector<std::uint8_t> ReadDataSetFile(const std::string& name)
{
    // A file that cannot be opened gives an empty vector, which InstallKv470 takes as a missing
    // data set.
    std::ifstream in(std::string(KV_DRIVERDATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const md::Text kFolder = u"C:\\drv\\";
const md::Text kPrinter = u"KV470";

// The driver-information file and the model file of the KV470 under C:\drv\, bound to printer
// KV470.
bool InstallKv470(md::test::MemoryModelHost& host)
{
    for (const char* f : {"TAV470.INI", "TAV470.DAT"}) {
        std::vector<std::uint8_t> bytes = ReadDataSetFile(f);
        if (bytes.empty()) return false;
        host.files[kFolder + md::ToText(f)] = std::move(bytes);
    }
    host.drivers[kPrinter] = md::DriverFiles{kPrinter, kFolder + u"Tavisk64.dll", kFolder + u"TAV470.INI"};
    return true;
}

}  // namespace

// Maps drv_id to the pair (htm_id, fw_id): an element with drv_id 12, htm_id 5 and fw_id 9 gives
// out[12] = {5, 9}. The pattern fixes attribute order and spacing, so an element written
// differently is skipped. A repeated drv_id keeps the last entry, and an unreadable file gives an
// empty map.
std::map<int, std::pair<int, int>> Kv470Definitions(const std::string& element)
{
    std::ifstream in(std::string(KV_DRIVERDATA_DIR) + "/PrintMode.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::map<int, std::pair<int, int>> out;
    const std::regex def("<" + element + R"re( sys_id="\d+" drv_id="(\d+)" htm_id="(\d+)" fw_id="(\d+)"/>)re");
    for (std::sregex_iterator it(all.begin(), all.end(), def), e; it != e; ++it)
        out[std::stoi((*it)[1].str())] = {std::stoi((*it)[2].str()), std::stoi((*it)[3].str())};
    return out;
}

Kv470BlockHost::Kv470BlockHost() : media_(Kv470Definitions("media_def")) {}

// Converts only driver media ids, to the htm_id or the fw_id; any other request returns -1002 and
// leaves *out untouched.
int Kv470BlockHost::ConvertID(int type, int fromUnit, std::int32_t id, int toUnit, std::int32_t* out)
{
    const auto it = media_.find(id);
    if (type != jb::kZulConvertTypeMedia || fromUnit != jb::kZulIdUnitPrinterDriver || it == media_.end())
        return -1002;
    if (toUnit == jb::kZulIdUnitMabel) *out = it->second.first;
    else if (toUnit == jb::kZulIdUnitFW) *out = it->second.second;
    else return -1002;
    return jb::kZulNoError;
}

// Members are destroyed in reverse order, so param goes before the host it was constructed with,
// and data before model and engine.
struct RealJobBlocks::Builder {
    md::test::MemoryModelHost model;
    ui::test::MemoryEngineHost engine;
    std::unique_ptr<ui::CData> data;
    Kv470BlockHost host;
    jb::CVESKParam param{host};
    jb::JobSettings settings;
    jb::JobModel jobModel;
    jb::JobTexts texts;
};

// sink refers to the object sinkStorage_ owns, so the class must declare sinkStorage_ first.
RealJobBlocks::RealJobBlocks()
    : sinkStorage_(std::make_unique<WriterSink>()), sink(*sinkStorage_), builder_(std::make_unique<Builder>())
{
}

// Make can stop halfway, so each block is released only if it was allocated.
RealJobBlocks::~RealJobBlocks()
{
    if (modules) builder_->param.ReleaseOUTMODSTRUCT(modules);
    if (page) builder_->param.ReleaseHTSTRUCT(page);
    if (prt) builder_->param.ReleasePRTSTRUCT(prt);
}

// Needs prt and page filled. For 720 lines at 360 dpi the cut is 720 * 2880 / 360 = 5760; the
// 64-bit product keeps pages above 745,654 lines from overflowing before the division.
void RealJobBlocks::FitPage(std::int32_t width, std::int32_t lines)
{
    prt->paperWidth = prt->areaWidth = prt->areaExWidth = width;
    prt->paperLength = prt->areaHeight = prt->areaExHeight = lines;
    // The length record is the builder's block, handed over read-only in the page block: the cut
    // after the page (1/2880 inch at the page image's vertical resolution).
    if (page->lengthInfo) {
        auto* length = const_cast<HTLengthInfo*>(page->lengthInfo);
        // A nonzero value here would replace the area height set above.
        length->variable_print_area = 0;
        if (prt->imageResolutionY > 0)
            length->cut_image_length =
                static_cast<std::int32_t>(static_cast<std::int64_t>(lines) * 2880 / prt->imageResolutionY);
    }
}

// On failure returns null with the reason in *error, so error must not be null.
std::unique_ptr<RealJobBlocks> RealJobBlocks::Make(const Kv470Job& job, std::string* error)
{
    std::unique_ptr<RealJobBlocks> out(new RealJobBlocks());
    Builder& b = *out->builder_;
    if (!InstallKv470(b.model)) return *error = "the KV470 data set is missing in " KV_DRIVERDATA_DIR, nullptr;
    b.engine.printers[kHandle] = ui::PrinterInfo{kPrinter, kPrinter, {}};
    b.data = ui::CreateCData(b.model, b.engine, nullptr, kHandle, nullptr, nullptr, 0);
    if (!b.data) return *error = "no settings of the KV470 data", nullptr;
    ui::CData& data = *b.data;

    const auto media = Kv470Definitions("media_def");
    int index = -1;
    // The media type is readable only for the selected media, so each is selected in turn until
    // one's htm_id equals job.media.
    for (int m = 0; m < data.MediaListCount() && index < 0; ++m) {
        data.SetMediaByIndex(m);
        const auto it = media.find(static_cast<int>(data.GetMediaType()));
        if (it != media.end() && it->second.first == job.media) index = m;
    }
    if (index < 0) return *error = "the KV470 has no media " + std::to_string(job.media), nullptr;
    data.SetMediaByIndex(index);
    if (job.colourMode != 0 && job.colourMode != 3)
        return *error = "the KV470 prints colour mode 0 or 3, not " + std::to_string(job.colourMode), nullptr;
    data.SetColorMode(job.colourMode == 3 ? 1 : 0);
    int quality = -1;
    // There is no early exit: if several qualities share the mode key, the highest drv_id wins.
    for (const auto& [id, ids] : Kv470Definitions("quality_def"))
        if (ids.first == job.modeKey) quality = id;
    if (quality < 0) return *error = "the KV470 has no quality of mode " + std::to_string(job.modeKey), nullptr;
    data.SelectMediaQuality(quality);

    // Must follow the selections above, which it reads, and precede the overrides below, which
    // replace or extend its results.
    kv::driversystem::ReadJobInputs(data, &b.settings, &b.jobModel);
    // job.versions must hold at least as many entries as jobModel.versions, since that many are
    // copied.
    if (job.versions) std::copy(job.versions, job.versions + std::size(b.jobModel.versions), b.jobModel.versions);
    if (job.mediaOptionFlags) b.jobModel.mediaOptionFlags = job.mediaOptionFlags;
    if (!job.printerId.empty()) b.host.registry[jb::kItemPrinterId] = job.printerId;
    b.jobModel.caps[0] |= job.extraCapabilities;
    b.texts.userText = job.userText;
    b.texts.documentText = job.documentText;
    // writerUser counts only with the job's own writer; otherwise SinkWriter gets this object's
    // sink.
    b.texts.writer = job.writer ? job.writer : SinkWriter;
    b.texts.writerUser = job.writer ? job.writerUser : &out->sink;
    const jb::JobInputs in{b.settings, b.jobModel, b.texts};
    b.param.ReadVersions(b.jobModel);
    // Each block is stored in out before it is filled, so a refused fill still releases it through
    // the destructor.
    out->prt = b.param.AllocPRTSTRUCT();
    if (!out->prt || !b.param.bGetPRTSTRUCT(out->prt, in)) return *error = "the builder refused the printer block", nullptr;
    out->page = b.param.AllocHTSTRUCT();
    if (!out->page || !b.param.bGetHTSTRUCT(out->page, in)) return *error = "the builder refused the halftone block", nullptr;
    out->modules = b.param.AllocOUTMODSTRUCT();
    if (!out->modules || !b.param.bGetOUTMODSTRUCT(out->modules, in))
        return *error = "the builder refused the output-module block", nullptr;
    return out;
}

}  // namespace kvtest
