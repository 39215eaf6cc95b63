// The band-output job: one per print job, driven by the seven entry points. It owns the module
// bindings, the print mode, the output buffer, the command writer, the raster geometry and the
// raster module's job, and the band converter of the current page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver/gd/bandout/adjust_services.h"
#include "driver/gd/bandout/band_converter.h"
#include "driver/gd/bandout/band_platform.h"
#include "driver/gd/bandout/command_writer.h"
#include "driver/gd/bandout/job_blocks.h"
#include "driver/gd/bandout/module_set.h"
#include "driver/gd/bandout/output_buffer.h"
#include "driver/gd/bandout/print_mode.h"
#include "driver/gd/bandout/raster_job.h"

namespace kv::bandout {

class CBandJob {
public:
    explicit CBandJob(BandPlatform& platform);
    virtual ~CBandJob();
    CBandJob(const CBandJob&) = delete;
    CBandJob& operator=(const CBandJob&) = delete;

    // The blocks are normalised (the media option and job identification already point to
    // the entry point's copies).
    int StartJob(const PRTSTRUCT& prt, const OUTMODSTRUCT& modules);
    int StartPage(const HTSTRUCT& page);
    int OutputBand(const BandRect* dataRect, BandData* d1, BandData* d2, BandRect* bandRect, BandExtra* extra);
    int EndPage();
    int EndJob();
    void ReleaseAll();

    void SetPageEnd(const PageEndBlock& block);
    // ResetJob's part between the job end and the new start.
    void ClearForRestart();
    void SetStatus(int status) { status_ = status; }

    int Status() const { return status_; }
    bool JobOpen() const { return jobOpen_ != 0; }
    bool PageOpen() const { return pageOpen_ != 0; }
    int PageCount() const { return pageCount_; }
    const PageEndBlock& PageEnd() const { return pageEnd_; }
    const CPrintMode* PrintMode() const { return printMode_.get(); }
    CBandConverter* Converter() const { return converter_.get(); }
    CRasterJob* RasterJob() const { return rasterJob_.get(); }
    const CRasterGeometry* Geometry() const { return rasterGeometry_.get(); }
    // The page parameters of a page block (also run by StartPage).
    BandPageParam BuildPageParam(const HTSTRUCT& page);
    void ComputeMarginOffsets(std::int32_t dots[4], std::int32_t* mask) const;

private:
    int StartJobSteps(const PRTSTRUCT& prt, const OUTMODSTRUCT& modules);
    int StartPageSteps(const HTSTRUCT& page);
    int Fail(int code)
    {
        status_ = code;
        return code;
    }

    BandPlatform& platform_;
    int status_ = 0;
    std::unique_ptr<CHalftoneModule> halftoneModule_;
    std::unique_ptr<CResourceSet> resourceSet_;
    std::unique_ptr<COutputBuffer> outputBuffer_;
    std::unique_ptr<CCommandWriter> commandWriter_;
    std::unique_ptr<CRasterGeometry> rasterGeometry_;
    std::unique_ptr<CRasterJob> rasterJob_;
    std::unique_ptr<CBandConverter> converter_;
    std::unique_ptr<CPrintMode> printMode_;
    std::string resourceName_;
    bool haveResourceName_ = false;
    std::unique_ptr<CRasterModule> rasterModule_;
    std::unique_ptr<std::uint8_t[]> calibrationScratch_;
    std::unique_ptr<CCalibrationModule> calibrationModule_;
    std::unique_ptr<CCalibrationJob> calibrationJob_;
    int jobOpen_ = 0;
    int pageOpen_ = 0;
    int joinPages_ = 0;
    PageEndBlock pageEnd_{kPageEndVersion, 0, 0, 1};
    int pageCount_ = 0;
    std::int32_t trimOffsets_[2] = {};
    int padToPageLength_ = 0;
    std::unique_ptr<CGrayAdjustModule> grayAdjustModule_;
    std::unique_ptr<CGrayAdjustJob> grayAdjustJob_;

    PRTSTRUCT prt_{};                 // the normalised job block (its trim block is read per page)
    HTSTRUCT page_{};                 // the normalised page block of the open page
};

// The entry points' bodies, over any platform.
int BandInitJob(BandPlatform& platform, CBandJob** handle, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules);
int BandInitPage(CBandJob* job, const HTSTRUCT* page);
int BandBandOut(CBandJob* job, const BandRect* dataRect, BandData* d1, BandData* d2, BandRect* bandRect,
                BandExtra* extra);
int BandTerminatePage(CBandJob* job);
int BandTerminatePageEx(CBandJob* job, const PageEndBlock* block);
int BandDestroyJob(CBandJob* job);
int BandResetJob(CBandJob** handle, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules);

}  // namespace kv::bandout
