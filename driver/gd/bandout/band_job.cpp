/*
 * Runs a print job through job start, page start, bands, page end and job end, and offers these
 * steps as functions that check the caller's blocks before they touch the job. Job start builds
 * the chain of modules, print mode, geometry, output buffer, raster job, calibration job and
 * command writer. Page start makes or reuses a converter, and each band passes through the
 * optional gray adjustment into it. The flags jobOpen_ and pageOpen_ enforce the order of calls,
 * while pageEnd_ and joinPages_ decide whether a logical page also ends or begins a physical one.
 * Texts and codes thrown by the steps are turned into result codes here.
 */
#include "driver/gd/bandout/band_job.h"

#include <cstring>
#include <new>

#include "driver/gd/bandout/band_errors.h"
#include "driver/gd/bandout/block_normalize.h"

namespace kv::bandout {

namespace {

int Bit(std::uint32_t word, int bit) { return static_cast<int>((word >> bit) & 1u); }

// The terminator must lie within the first kMaxPathChars characters, so a text of exactly that
// length is refused. The scan stops there and never reads further into a text that has no end.
bool ShorterThan260(const char* text)
{
    for (int i = 0; i < kMaxPathChars; ++i)
        if (text[i] == 0) return true;
    return false;
}

}  // namespace

CBandJob::CBandJob(BandPlatform& platform) : platform_(platform) {}

CBandJob::~CBandJob() { ReleaseAll(); }

// The output field is read from blocks of version 100 and up; older ones count as output 0. The
// values stay in the job after the page has ended, because the next page start uses them to decide
// whether it begins a physical page.
void CBandJob::SetPageEnd(const PageEndBlock& block)
{
    pageEnd_.version = kPageEndVersion;
    pageEnd_.spare = block.spare;
    pageEnd_.discard = block.discard;
    pageEnd_.output = block.version >= 100 ? block.output : 0;
}

// Resets the values that ReleaseAll leaves alone. The trim offsets need it because a job start
// writes them just when trimInfo is given; without the reset a restarted job would inherit those
// of the job before.
void CBandJob::ClearForRestart()
{
    jobOpen_ = 0;
    pageCount_ = 0;
    trimOffsets_[0] = trimOffsets_[1] = 0;
}

// Users go before what they use: the converter holds references to the geometry, the halftone
// module and the raster job, and the raster job was built on the raster module, the print mode and
// the output buffer. Calling it again is harmless, since resetting an empty pointer does nothing;
// the destructor relies on that after EndJob.
void CBandJob::ReleaseAll()
{
    converter_.reset();
    rasterJob_.reset();
    rasterGeometry_.reset();
    commandWriter_.reset();
    outputBuffer_.reset();
    resourceSet_.reset();
    rasterModule_.reset();
    calibrationScratch_.reset();
    calibrationJob_.reset();
    calibrationModule_.reset();
    halftoneModule_.reset();
    printMode_.reset();
    resourceName_.clear();
    haveResourceName_ = false;
    grayAdjustJob_.reset();
    grayAdjustModule_.reset();
}

// Turns what the steps throw into result codes: an int is the code itself, while a text or a
// failed allocation becomes kBandTextException whatever the text says.
int CBandJob::StartJob(const PRTSTRUCT& prt, const OUTMODSTRUCT& modules)
{
    try {
        return StartJobSteps(prt, modules);
    } catch (const char*) {
        return Fail(kBandTextException);
    } catch (int code) {
        return Fail(code);
    } catch (const std::bad_alloc&) {
        return Fail(kBandTextException);
    }
}

int CBandJob::StartJobSteps(const PRTSTRUCT& prt, const OUTMODSTRUCT& modules)
{
    if (jobOpen_) return Fail(kBandWrongState);
    prt_ = prt;
    // 2. The engine, the raster module and the resource set.
    if (!halftoneModule_ && !rasterModule_ && !resourceSet_) {
        halftoneModule_ = std::make_unique<CHalftoneModule>(platform_, modules.halftoneModule);
        // The int is caught in StartJob and becomes the result code unchanged.
        if (!halftoneModule_->Bind()) throw static_cast<int>(kBandHalftoneEntry);
        rasterModule_ = std::make_unique<CRasterModule>(platform_, modules.rasterModule);
        resourceSet_ = std::make_unique<CResourceSet>(platform_, modules.resourceModules, modules.resourceCount);
    }
    // 3. Gray adjustment.
    const PRTGrayAdjust* gray = prt.grayAdjust;
    // Gray adjustment is optional: without the block, or with either path missing, the step is
    // skipped and the job goes on without it.
    if (!grayAdjustModule_ && !grayAdjustJob_ && gray && gray->lpszModulePath && gray->lpszAdjustFilePath) {
        try {
            grayAdjustModule_ = std::make_unique<CGrayAdjustModule>(platform_, gray->lpszModulePath);
            if (!grayAdjustModule_->Bind()) {
                // Dropping the module lets a later start try again, because the step runs only
                // while both the module and its job are absent.
                grayAdjustModule_.reset();
                return kBandNoJobObject;
            }
            grayAdjustJob_ = std::make_unique<CGrayAdjustJob>(*grayAdjustModule_, gray->lpszAdjustFilePath);
        } catch (int code) {
            grayAdjustModule_.reset();
            // A text that is too long keeps its own code; every other int thrown here is reported
            // as kBandNoJobObject.
            return code == kBandTextTooLong ? Fail(kBandTextTooLong) : kBandNoJobObject;
        } catch (...) {
            grayAdjustModule_.reset();
            return kBandNoJobObject;
        }
    }
    // 4. The print mode.
    try {
        printMode_ = std::make_unique<CPrintMode>(prt, *resourceSet_);
    } catch (...) {
        return Fail(kBandTextException);
    }
    const ModeState& mode = printMode_->State();
    // 5, 6. Output buffer and geometry.
    outputBuffer_ = std::make_unique<COutputBuffer>(modules.writer, modules.writerUser, Bit(prt.secondFlags, 1) != 0);
    rasterGeometry_ = std::make_unique<CRasterGeometry>(CRasterGeometry::FromPrintMode(*printMode_));
    // 7. Calibration binding.
    const PRTCalibInfo* calib = prt.calibInfo;
    if (!calibrationModule_ && mode.firstBit[8] && calib && calib->lpszBRS_File && calib->lpszCalibFile) {
        calibrationModule_ = std::make_unique<CCalibrationModule>(platform_, calib->lpszBRS_File);
        // The parentheses zero the sixteen bytes. The job owns them and the calibration job gets a
        // bare pointer in step 10.
        calibrationScratch_.reset(new std::uint8_t[16]());
    }
    // 8. Head information and the print-mode key.
    if (const PRTHeadInfo* h = prt.headInfo)
        if (h->version != 1 || !h->data || h->data[0] > 1) return kBandHeadInfo;
    if (mode.m11025 == 0xFFFF) return kBandHeadInfo;
    // 9. The raster module's job.
    rasterJob_ = std::make_unique<CRasterJob>(*rasterModule_, *rasterGeometry_, *printMode_, *outputBuffer_, *resourceSet_);
    // Has to come before the calibration job, whose setup takes the handle from this job's record.
    int rc = rasterJob_->StartJob();
    if (rc != 0) return Fail(rc);
    // 10. The calibration job.
    if (calibrationModule_ && !calibrationJob_) {
        CCalibrationJob::Setup s;
        s.secondFlags = prt.secondFlags;
        s.passValue = prt.passValue;
        s.firstFlags = prt.firstFlags;
        s.calibrationFile = calib ? calib->lpszCalibFile : nullptr;
        s.mode10000 = mode.m10000;
        // Converted to raster lines: a paper length of 1000 with a vertical multiplier of 2 gives
        // 2000.
        s.paperLines = prt.paperLength * rasterGeometry_->verticalMultiplier;
        s.rasterHandle = rasterJob_->Record().handle;
        s.scratch = calibrationScratch_.get();
        s.valueEntry = reinterpret_cast<void*>(rasterModule_->Entries().getValue);
        calibrationJob_ = std::make_unique<CCalibrationJob>(*calibrationModule_, platform_, s);
        rc = calibrationJob_->Start();
        if (rc != 0) return Fail(rc);
    }
    // 11. Trim offsets.
    if (prt.trimInfo) {
        trimOffsets_[0] = prt.trimInfo->offsetX;
        trimOffsets_[1] = prt.trimInfo->offsetY;
    }
    // 12. Texts kept from the job start.
    if (prt.outputModule && !ShorterThan260(prt.outputModule)) return Fail(kBandTextTooLong);
    if (modules.resourceCount > 0 && modules.resourceModules && modules.resourceModules[0]) {
        if (!ShorterThan260(modules.resourceModules[0])) return Fail(kBandTextTooLong);
        // Only the first resource module's name is kept; BuildPageParam hands the converter a
        // pointer to this member.
        resourceName_ = modules.resourceModules[0];
        haveResourceName_ = true;
    }
    // 13, 14. The command writer and the job header.
    commandWriter_ = std::make_unique<CCommandWriter>(prt, mode, printMode_->Media(), *outputBuffer_, platform_);
    try {
        commandWriter_->WriteJobHeader();
    } catch (const char* text) {
        // A spooler failure gets its own code. Other texts are thrown on to StartJob and end as
        // kBandTextException.
        if (std::strcmp(text, kSpoolerException) == 0) return Fail(kBandWriterFailed);
        throw;
    }
    // Set only after the job header has been written. If any earlier step fails the flag stays 0,
    // and page start, band output and job end refuse with kBandWrongState.
    jobOpen_ = 1;
    joinPages_ = mode.JoinPages() ? 1 : 0;
    return status_;
}

// Fills the margins in dots and tells by the mask which of them count: 0 for none (all four are
// -1), 3 for left and right alone, 15 for all four. Second flag bit 10 asks for the horizontal
// pair, bit 16 for all four, and bit 16 wins when both are set. A margin rectangle of zeros
// switches the whole thing off.
void CBandJob::ComputeMarginOffsets(std::int32_t dots[4], std::int32_t* mask) const
{
    const std::int32_t* m = printMode_->State().marginRect;   // left, top, right, bottom
    const std::uint32_t f2 = prt_.secondFlags;
    const bool b10 = Bit(f2, 10), b16 = Bit(f2, 16);
    if ((m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] == 0) || (!b10 && !b16)) {
        dots[0] = dots[1] = dots[2] = dots[3] = -1;
        *mask = 0;
        return;
    }
    const CRasterGeometry& g = *rasterGeometry_;
    if (!b16) {
        dots[1] = dots[3] = -1;
        *mask = 3;
    } else {
        // The correction grows with the vertical resolution, 7 lines for each 60: 120 gives 14 and
        // 720 gives 84. A resolution outside the table gets none.
        int c = 0;
        switch (prt_.imageResolutionY) {
        case 120: c = 14; break;
        case 180: c = 21; break;
        case 360: c = 42; break;
        case 720: c = 84; break;
        case 1440: c = 168; break;
        default: c = 0; break;
        }
        // Without trimInfo, an extended height of 8000, a paper length of 7800 and c = 84 give d =
        // 116. A bottom margin of 10 with a vertical multiplier of 2 then becomes (10 + 116) * 2 =
        // 252 below, and a top margin of 10 becomes (10 + 84) * 2 = 188.
        const int d = prt_.trimInfo ? -(prt_.trimInfo->pageLength + prt_.paperLength)
                                    : prt_.areaExHeight - prt_.paperLength - c;
        dots[1] = (m[1] + c) * g.verticalMultiplier;
        dots[3] = (m[3] + d) * g.verticalMultiplier;
        *mask = 15;
    }
    // Half of the width by which the extended area exceeds the paper; it is added to the left and
    // the right value alike.
    const int e = (prt_.areaExWidth - prt_.paperWidth) / 2;
    // Scales a horizontal value by one of three forms of scaleCode. From 256 up it is a fraction,
    // numerator above the low byte and denominator in it: 0x0302 turns 100 into 100 * 3 / 2 = 150,
    // so the low byte must not be 0. From 0 to 255 the value is multiplied by factor, and below 0
    // it is divided by it. The 64-bit product keeps large values from overflowing.
    const auto H = [&](int x) -> std::int32_t {
        if (g.scaleCode >= 256) return static_cast<std::int32_t>(static_cast<std::int64_t>(x) * (g.scaleCode >> 8) / (g.scaleCode & 0xFF));
        if (g.scaleCode >= 0) return x * g.factor;
        return x / g.factor;
    };
    dots[0] = H(m[0] + e);
    dots[2] = H(m[2] + e);
}

// Gathers the page's settings from the flags, the print mode and the media option. The result
// holds pointers into the job, among them the address of the page block passed in, so the caller
// must pass the member page_ and not a temporary. It also sets padToPageLength_, which OutputBand
// and EndPage read later.
BandPageParam CBandJob::BuildPageParam(const HTSTRUCT& page)
{
    const ModeState& s = printMode_->State();
    const MediaOption& media = printMode_->Media();
    const std::uint32_t f1 = prt_.firstFlags, f2 = prt_.secondFlags;
    BandPageParam p;
    p.printType = prt_.printType;
    p.colourMode = prt_.colourMode;
    p.areaWidth = prt_.areaWidth;
    p.areaHeight = prt_.areaHeight;
    // A nonzero variable print area replaces the job's area height for this page.
    if (page.lengthInfo && page.lengthInfo->variable_print_area != 0) p.areaHeight = page.lengthInfo->variable_print_area;
    p.mode10000 = s.m10000;
    p.firstFlagBit0 = Bit(f1, 0);
    p.firstFlagBit1 = Bit(f1, 1);
    p.secondFlagBit7 = Bit(f2, 7);
    p.secondFlagBit8 = Bit(f2, 8);
    p.mode11014 = static_cast<std::int16_t>(s.m11012[2]);
    p.prtValue216 = prt_.mediaClassCopy;
    p.colourModeCopy = prt_.colourMode;
    p.printTypeCopy = prt_.printType;
    p.mode12001 = s.m12001;
    p.mode12002 = s.m12002;
    p.geometry = rasterGeometry_.get();
    p.pageBlock = &page;
    p.halftoneModuleRef = halftoneModule_.get();
    p.rasterJobRef = rasterJob_.get();
    // 1 for bit 17 alone, 2 for bit 20 alone; neither or both give 0.
    p.secondFlag17or20 = Bit(f2, 17) && !Bit(f2, 20) ? 1 : Bit(f2, 20) && !Bit(f2, 17) ? 2 : 0;
    p.secondFlagBit18 = Bit(f2, 18);
    p.mediaScaleOn = media.present && media.block.version >= 1 && (media.block.flags & 1) ? 1 : 0;
    // Fixed-point product with 1024 as one: a block scale of 512 and a media scale of 2000 give
    // 1000. It is computed in 64 bits, as the product can exceed 32.
    p.mediaScaled = p.mediaScaleOn ? static_cast<std::int32_t>(static_cast<std::int64_t>(media.block.scale) * media.scale / 1024) : 0;
    ComputeMarginOffsets(p.marginDots, &p.marginMask);
    // Inverted flag: 0 means on, and that needs both first flag bit 4 and bit 1 of mode12002.
    p.firstFlag4Off = Bit(f1, 4) && (p.mode12002 & 2) ? 0 : 1;
    // Stays 0 unless the flag above is on; bit 5 takes precedence over bit 6.
    p.firstFlag56Kind = p.firstFlag4Off == 0 ? (Bit(f1, 5) ? 1 : Bit(f1, 6) ? 2 : 0) : 0;
    // Padding is on for kind 2 in any case, otherwise when values[8] of mode2Adjust is nonzero and
    // first flag bit 9 is clear.
    p.padToPageLength =
        p.firstFlag56Kind == 2 ? 1 : (page.mode2Adjust && page.mode2Adjust->values[8] != 0 && !Bit(f1, 9)) ? 1 : 0;
    padToPageLength_ = p.padToPageLength;
    p.resourceNameRef = &resourceName_;
    p.trimOffsetsCopy[0] = trimOffsets_[0];
    p.trimOffsetsCopy[1] = trimOffsets_[1];
    // Entry and handle are filled or left empty together, both depending on the calibration job.
    p.calibrationBandEntry = calibrationJob_ ? calibrationModule_->Entries().band : nullptr;
    p.calibrationHandle = calibrationJob_ ? calibrationJob_->Handle() : 0;
    p.resourceModule = resourceSet_ ? resourceSet_->First() : nullptr;
    // Going through a signed 16-bit value turns 0xFFFF into -1, which is also the default of this
    // field.
    p.mode11029 = static_cast<std::int16_t>(s.m11027[2]);
    p.mode11030 = static_cast<std::int16_t>(s.m11027[3]);
    return p;
}

int CBandJob::StartPage(const HTSTRUCT& page)
{
    try {
        return StartPageSteps(page);
    } catch (const char*) {
        return Fail(kBandTextException);
    } catch (int code) {
        return Fail(code);
    } catch (const std::bad_alloc&) {
        return Fail(kBandTextException);
    }
}

int CBandJob::StartPageSteps(const HTSTRUCT& page)
{
    if (!jobOpen_) return Fail(kBandWrongState);   // a job that did not start (a failed reset)
    // With joined pages EndPage leaves the page open, so every later start lands here and just
    // counts the page; its block is not taken over, and converter and raster page carry on.
    if (pageOpen_) {
        if (joinPages_) {
            ++pageCount_;
            status_ = 0;
            return 0;
        }
        return Fail(kBandWrongState);
    }
    if (grayAdjustJob_) {
        const int rc = grayAdjustJob_->OpenPage();
        if (rc != 0) return Fail(rc);
    }
    // Copied before the parameters are built, because they keep the address of page_ and the
    // caller's block may be gone when the page start returns.
    page_ = page;
    const BandPageParam param = BuildPageParam(page_);
    if (Bit(prt_.secondFlags, 18) && (page_.pageKind == 10 || page_.pageKind == 11)) return Fail(kBandBadBlock);
    bool fresh = false;
    std::int32_t continuation = 0;
    if (converter_) {
        // Read before the converter can be dropped. A reused converter gets this line back below
        // when the new logical page continues on the same physical page.
        continuation = converter_->CurrentLine();
        if (!converter_->CanReuse(param)) converter_.reset();
    }
    if (!converter_) {
        if (page_.staged) converter_ = std::make_unique<CBandConverterStaged>(param, platform_);
        else converter_ = std::make_unique<CBandConverterPlain>(param, platform_);
        fresh = true;
    }
    // pageEnd_ still describes how the page before was ended. If that closed a physical page, this
    // start opens a new one; otherwise the output continues on the page already begun.
    const bool physical = pageEnd_.output || pageEnd_.discard;
    if (physical) {
        ++pageCount_;
        CRasterJobRecord& record = rasterJob_->Record();
        record.linesSent = 0;
        if (!record.handle) return Fail(kBandWrongState);   // the raster job was aborted
        // The colour keys go into the record before the raster job starts its page.
        int rc = converter_->QueryColorOrder(record.colourKeys);
        if (rc != 0) return Fail(rc);
        rc = rasterJob_->StartPage();
        if (rc != 0) return Fail(rc);
        commandWriter_->WritePageHeader();
    }
    if (page_.lengthInfo && page_.lengthInfo->count >= 1 && page_.lengthInfo->cut_image_length >= 0) {
        const std::int32_t v = page_.lengthInfo->cut_image_length;
        // The length goes out low byte first: 300, which is 0x012C, is sent as 2C 01 00 00 after
        // the five fixed bytes. Zero is sent too; a negative length suppresses the command.
        const std::uint8_t cmd[9] = {0x1B, 0x28, 0x67, 0x04, 0x00, static_cast<std::uint8_t>(v & 0xFF),
                                     static_cast<std::uint8_t>((v >> 8) & 0xFF), static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                     static_cast<std::uint8_t>((v >> 24) & 0xFF)};
        try {
            outputBuffer_->Write(cmd, 9);
        } catch (const char*) {
            return Fail(kBandWriterFailed);
        }
    }
    if (physical && calibrationJob_) {
        const int rc = calibrationJob_->StartPage();
        if (rc != 0) return Fail(rc);
    }
    // A new converter or a new physical page needs the full page start. An error from it is
    // returned, yet the page counts as open and still has to be ended.
    if (fresh || physical) {
        const int rc = converter_->BeginPage();
        if (rc != 0) status_ = rc;
    } else {
        converter_->SetCurrentLine(continuation);
    }
    pageOpen_ = 1;
    return status_;
}

int CBandJob::OutputBand(const BandRect* dataRect, BandData* d1, BandData* d2, BandRect* bandRect, BandExtra* extra)
{
    if (!jobOpen_ || !pageOpen_ || !converter_) return Fail(kBandWrongState);
    if (!dataRect || !bandRect) return Fail(kBandBadBlock);
    // Runs on the pixels of d1 before the converter reads them. An error is kept in status_ and
    // the band is still converted.
    if (grayAdjustJob_ && d1) {
        const std::int32_t rect[4] = {bandRect->x0, bandRect->y0, bandRect->x1, bandRect->y1};
        const int rc = grayAdjustJob_->ProcessBand(prt_.printType, rect, d1->stride, d1->pixels);
        if (rc != 0) status_ = rc;
    }
    // An empty data rectangle is no error: there is nothing to convert, though the gray adjustment
    // above has already seen the band.
    if (dataRect->x1 == dataRect->x0 || (dataRect->x1 == 0 && dataRect->y1 == 0)) return 0;
    try {
        // EndPage does not flush joined pages, so what is pending from the logical page before
        // goes out here, ahead of this band's lines.
        if (joinPages_ && padToPageLength_) {
            const int rc = converter_->FlushPending(1);
            if (rc != 0) return Fail(rc);
        }
        const int rc = converter_->ConvertBand(dataRect, d1, d2, bandRect, extra);
        if (rc != 0) return Fail(rc);
    } catch (const char*) {
        return Fail(kBandTextException);
    } catch (int code) {
        return Fail(code);
    }
    return status_;
}

// Ends a page in one of three ways. With joined pages it finishes the logical page and leaves
// pageOpen_ set. With neither output nor discard set it closes the logical page while the raster
// page stays open. Otherwise it ends or aborts the raster page and writes the page trailer.
int CBandJob::EndPage()
{
    if (!pageOpen_) return Fail(kBandWrongState);
    try {
        if (grayAdjustJob_) {
            const int rc = grayAdjustJob_->ClosePage();
            if (rc != 0) status_ = rc;
        }
        const bool discard = pageEnd_.discard != 0;
        if (joinPages_) {
            if (!discard && converter_) {
                const int rc = converter_->FinishPage(Bit(prt_.secondFlags, 9));
                if (rc != 0) return Fail(rc);
            }
            status_ = 0;
            return 0;
        }
        // Pending lines are flushed only if finishing the page worked. A failure is recorded
        // without leaving, so that the raster page below is still ended.
        if (padToPageLength_ && !discard && converter_) {
            int rc = converter_->FinishPage(Bit(prt_.secondFlags, 9));
            if (rc == 0) rc = converter_->FlushPending(0);
            if (rc != 0) status_ = rc;
        }
        if (pageEnd_.output || pageEnd_.discard) {
            if (discard) {
                rasterJob_->Abort();
            } else {
                const int rc = rasterJob_->EndPage();
                if (rc != 0) status_ = rc;
            }
            if (converter_) status_ = converter_->EndHalftonePage();
            // Must follow the raster job's end or abort and precede the trailer, as it hands the
            // writer the final line count. That count was set to 0 when the physical page began.
            commandWriter_->SetPageEnd(pageEnd_.discard, pageCount_, rasterJob_->Record().linesSent, padToPageLength_);
            try {
                commandWriter_->WritePageTrailer(1);
            } catch (const char*) {
                status_ = kBandWriterFailed;
            }
        }
    } catch (const char*) {
        status_ = kBandTextException;
    } catch (int code) {
        status_ = code;
    }
    // Reached after the failures recorded above as well, so the next page can start.
    pageOpen_ = 0;
    return status_;
}

int CBandJob::EndJob()
{
    if (!jobOpen_) return Fail(kBandWrongState);
    // A page still open (always so with joined pages) or a physical page left unfinished: the
    // job end finishes it as a physical page, so the last page of a joined job is ended too.
    if (pageOpen_ || (!pageEnd_.output && !pageEnd_.discard)) {
        // EndPage refuses a closed page, so a logical page that ended without its physical one is
        // opened again for this call.
        pageOpen_ = 1;
        pageEnd_.output = 1;
        const int joined = joinPages_;
        // Taken out for one call, since EndPage would otherwise return on its joined path without
        // ending the raster page. The old value is restored before the result is looked at.
        joinPages_ = 0;
        const int rc = EndPage();
        joinPages_ = joined;
        // Leaves before the job trailer; the job stays open and keeps its objects until the
        // destructor releases them.
        if (rc != 0) return rc;
    }
    try {
        commandWriter_->WriteJobTrailer();
    } catch (const char*) {
        return Fail(kBandWriterFailed);
    }
    // The converter goes first because it refers to the other objects. The calibration job ends
    // next, before the raster job whose handle it was given.
    converter_.reset();
    if (calibrationJob_) calibrationJob_->EndJob();
    if (rasterJob_) rasterJob_->EndJob();
    ReleaseAll();
    jobOpen_ = 0;
    pageCount_ = 0;
    return status_;
}

// ---- Entry points ----------------------------------------------------------------------------------

namespace {

// The block checks shared by InitJob and ResetJob; the normalised blocks go into the caller's
// frame.
struct CheckedBlocks {
    // After CheckBlocks, prt can point at the two members below, so the struct has to stay where
    // it is while prt is in use.
    PRTSTRUCT prt;
    PRTMediaOpt mediaOpt;
    PRTJobIdent jobIdent;
};

// Checks the caller's blocks and fills out with completed copies; the input is left unchanged. A
// version of 0 is refused before a block is normalised. Nested blocks are optional and are checked
// only when given: gray adjustment needs print type 1 or 7, and a count must be at least 1.
int CheckBlocks(const PRTSTRUCT* in, const OUTMODSTRUCT* modules, CheckedBlocks* out)
{
    if (!in || !modules) return kBandBadBlock;
    if (in->version == 0) return kBandBadBlock;
    NormalizePrtStruct(*in, &out->prt);
    PRTSTRUCT& prt = out->prt;
    if (prt.secondFlags & 0x10) return kBandBadBlock;
    if (prt.grayAdjust && prt.printType != 1 && prt.printType != 7) return kBandGrayPrintType;
    if (prt.mediaOpt) {
        if (prt.mediaOpt->version == 0) return kBandBadBlock;
        NormalizeMediaOpt(*prt.mediaOpt, &out->mediaOpt);
        // Points at the normalised copy, so that later steps do not read the caller's block.
        prt.mediaOpt = &out->mediaOpt;
    }
    if (prt.jobIdent) {
        if (prt.jobIdent->version == 0) return kBandBadBlock;
        NormalizeJobIdent(*prt.jobIdent, &out->jobIdent);
        prt.jobIdent = &out->jobIdent;
    }
    if (prt.countRef && *prt.countRef < 1) return kBandBadBlock;
    if (prt.grayAdjust && prt.grayAdjust->version < 1) return kBandBadBlock;
    return 0;
}

}  // namespace

// The blocks are checked before the handle. A failed start deletes the job through its unique_ptr
// and sets the handle to null, whereas the earlier refusals leave the handle as it was. The caller
// owns the job from success until BandDestroyJob.
int BandInitJob(BandPlatform& platform, CBandJob** handle, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules)
{
    CheckedBlocks blocks;
    const int rc = CheckBlocks(prt, modules, &blocks);
    if (rc != 0) return rc;
    if (!handle) return kBandBadBlock;
    std::unique_ptr<CBandJob> job(new (std::nothrow) CBandJob(platform));
    if (!job) return kBandNoJobObject;
    const int started = job->StartJob(blocks.prt, *modules);
    if (started != 0) {
        *handle = nullptr;
        return started;
    }
    *handle = job.release();
    return 0;
}

// A bad page block is reported before a missing job. The normalised block lives in this frame
// only, which suffices because the page start copies it.
int BandInitPage(CBandJob* job, const HTSTRUCT* page)
{
    if (!page || page->version == 0) return kBandBadBlock;
    HTSTRUCT normalised;
    NormalizeHtStruct(*page, &normalised);
    if (normalised.lengthInfo && normalised.lengthInfo->count < 1) return kBandBadBlock;
    if (!job) return kBandNullJob;
    return job->StartPage(normalised);
}

int BandBandOut(CBandJob* job, const BandRect* dataRect, BandData* d1, BandData* d2, BandRect* bandRect,
                BandExtra* extra)
{
    if (!job) return kBandNullJob;
    if (!job->PageOpen()) {
        job->SetStatus(kBandWrongState);
        return kBandWrongState;
    }
    return job->OutputBand(dataRect, d1, d2, bandRect, extra);
}

// Uses the page-end settings already in the job, those of the last BandTerminatePageEx if there
// was one.
int BandTerminatePage(CBandJob* job)
{
    if (!job) return kBandNullJob;
    return job->EndPage();
}

int BandTerminatePageEx(CBandJob* job, const PageEndBlock* block)
{
    if (!block || block->version == 0) return kBandBadBlock;
    if (!job) return kBandNullJob;
    // Has to be set before EndPage, which reads the output and discard values.
    job->SetPageEnd(*block);
    return job->EndPage();
}

// The job is deleted whatever EndJob returns, so the handle is invalid afterwards even on an
// error. The destructor releases what an early return left behind.
int BandDestroyJob(CBandJob* job)
{
    if (!job) return kBandNullJob;
    const int rc = job->EndJob();
    delete job;
    return rc;
}

// Ends the running job and starts a new one in the same object, so the handle stays valid. The new
// blocks are checked first: a bad one leaves the running job untouched. If the old job cannot be
// ended, the new one is not started. If the new start fails, the object remains but refuses pages,
// and the caller still has to destroy it.
int BandResetJob(CBandJob** handle, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules)
{
    CheckedBlocks blocks;
    const int rc = CheckBlocks(prt, modules, &blocks);
    if (rc != 0) return rc;
    if (!handle || !*handle) return kBandNullJob;
    CBandJob* job = *handle;
    const int ended = job->EndJob();
    if (ended != 0) return ended;
    job->ClearForRestart();
    const int started = job->StartJob(blocks.prt, *modules);
    job->SetStatus(started);
    return started;
}

}  // namespace kv::bandout
