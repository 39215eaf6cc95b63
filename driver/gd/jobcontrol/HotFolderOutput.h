// The hot-folder output context of a job: the document and page life around the rendering
// module's render job and the band writer. DsplStartDoc makes the job folder (a fresh UUID in
// the hot folder) with "job.dat" and "job.dm", each sheet's page bitmap is written in the work
// folder and moved in complete by DsplEndPage, and DsplEndDoc writes "jobend.dat". The file
// system, the driver-side utility library, the UI module's DEVMODE writer and the rendering
// module are reached through the interfaces below (their Windows forms bind the real modules).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver/gd/jobcontrol/DataOut.h"
#include "driver/gd/jobcontrol/DrawingState.h"
#include "driver/gd/jobcontrol/JobContext.h"
#include "driver/gd/jobcontrol/PreviewBandOut.h"

namespace kv::jobcontrol {

class CHotFolderOutput;

// What GetHotFolderInfo gives.
struct JcHotFolderInfo {
    std::u16string hotFolder, tempRoot, jobInfoName = u"job.dat", devmodeName = u"job.dm",
                                         pagePattern = u"page%04d.bmp", jobEndName = u"jobend.dat";
    std::int32_t driverWait = 0;
};
// The job-information record WriteHotFolderJobInfo writes.
struct JcHotFolderJobInfo {
    std::u16string jobInfoPath, workFolder, documentName, queueName;
    JcSystemTime submitted{};
    std::uint32_t jobId = 0;
};

class JcHotFolderHost {
public:
    virtual ~JcHotFolderHost() = default;
    virtual bool CreateUuid(std::u16string* text) = 0;
    virtual bool GetHotFolderInfo(JcHotFolderInfo* info) = 0;
    virtual bool WriteJobInfo(const JcHotFolderJobInfo& info) = 0;
    // The UI module's DEVMODE writer (ordinal 105); false when missing or failed.
    virtual bool WriteDevmode(const void* devmode, const std::u16string& path) = 0;
    // The spooler's submission time of the job (level-1 job information).
    virtual bool JobSubmitted(CJobCon* job, JcSystemTime* time) = 0;
    // "DTMRECOVER" under the printer software key, through the registry-service module.
    virtual bool RecoverOption() = 0;
    virtual bool Exists(const std::u16string& path) = 0;
    virtual bool MakeFolder(const std::u16string& path) = 0;
    virtual bool RemoveFolder(const std::u16string& path) = 0;
    virtual bool Move(const std::u16string& from, const std::u16string& to) = 0;
    virtual bool Delete(const std::u16string& path) = 0;
    virtual bool CreateEmptyFile(const std::u16string& path) = 0;
    // A new file for writing (always new, no sharing), null on failure.
    virtual std::unique_ptr<JcPageFile> CreatePageFile(const std::u16string& path) = 0;
    // Flushes and closes a page file: the flush's result.
    virtual bool ClosePageFile(std::unique_ptr<JcPageFile> file) = 0;
    virtual void Wait(std::uint32_t ms) = 0;
    virtual std::uint32_t LastError() = 0;
    // One log line of the output stage: level, operation and message.
    virtual void Log(int level, const char* function, const std::string& message) = 0;
};

// The rendering module's entries the hot-folder output calls (ordinals 1000-1400). Results are
// 0 for success as the module gives them; CreateJob gives null on failure.
class JcRenderModule {
public:
    virtual ~JcRenderModule() = default;
    virtual void* CreateJob(CHotFolderOutput* sink, std::uint32_t flags, std::uint16_t res, std::int32_t width,
                            std::int32_t height, std::int32_t bandLines) = 0;   // 1000
    virtual std::int32_t EndJob(void* job) = 0;                                 // 1001
    virtual std::int32_t StartPage(void* job, std::uint16_t colourMode) = 0;    // 1100
    virtual std::int32_t EndPage(void* job) = 0;                                // 1101: remaining bands arrive here
    virtual std::int32_t AbortPage(void* job) = 0;                              // 1102
    virtual std::int32_t PageOption(void* job, std::int32_t value) = 0;         // 1104
    virtual std::int32_t SetTransform(void* job, const std::int32_t xf[6]) = 0; // 1400
    virtual std::int32_t StartBand(void* job, std::uint32_t units) = 0;         // 1103
    virtual std::int32_t ShiftOrigin(void* job, std::int32_t dx, std::int32_t dy) = 0;   // 1401
    // Previews: the render job whose band writer is the preview's (JCPPreviewBandOut into
    // `target`, 1000), and the render's scale (1402). A module without them fails the render.
    virtual void* CreatePreviewJob(const JcPreviewBand*, std::uint32_t, std::uint16_t, std::int32_t, std::int32_t,
                                   std::int32_t) { return nullptr; }
    virtual std::int32_t SetScale(void*, float) { return -1; }
    // Drawing entries; a module without them fails the record (nonzero).
    virtual std::int32_t SetColour(void*, std::uint32_t /*0x00BBGGRR*/, std::uint32_t /*0 fore, 1 back*/) { return -1; } // 1305
    virtual std::int32_t SetBrush(void*, const void* /*bitmap descriptor, null solid*/, std::uint32_t /*mode*/) { return -1; } // 1306
    virtual std::int32_t SetRop(void*, std::uint32_t /*ternary byte*/) { return -1; }                  // 1308
    virtual std::int32_t Rectangle(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return -1; } // 1211
    virtual std::int32_t Fill(void*, std::uint32_t /*rule*/) { return -1; }                            // 1601
    virtual std::int32_t RoundRect(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   std::int32_t) { return -1; }                                          // 1212
    // Entries without arguments (1200 1210 1218 1502 1503 1600), with one value (1300 1302-1304
    // 1308 1601), with two (1201 1500 1602), with 32-bit points (1203 1207: n points; 1209 1213
    // 1214 1215: their fixed count), and the dash list (1301, null and 0 for none).
    virtual std::int32_t Call(void*, std::uint16_t) { return -1; }
    virtual std::int32_t CallValue(void*, std::uint16_t, std::uint32_t) { return -1; }
    virtual std::int32_t CallXY(void*, std::uint16_t, std::int32_t, std::int32_t) { return -1; }
    virtual std::int32_t Points(void*, std::uint16_t, const std::int32_t*, std::uint32_t) { return -1; }
    virtual std::int32_t Dashes(void*, const std::uint32_t*, std::uint32_t) { return -1; }
    // 1216: one span row, x values in pairs [x0, x1) on row y (n values).
    virtual std::int32_t Span(void*, const std::int32_t*, std::int32_t, std::uint32_t) { return -1; }
    // 1701: a 1-bit mask in the foreground colour (bitmap descriptor) at (x, y).
    virtual std::int32_t Mask(void*, const void*, std::int32_t, std::int32_t) { return -1; }
    // 1700: an image (bitmap descriptor) into (x, y, width, height); 1702: the palette of the
    // next image (n entries red, green, blue, 0).
    virtual std::int32_t Image(void*, const void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return -1; }
    virtual std::int32_t Palette(void*, const std::uint8_t*, std::uint32_t) { return -1; }
};

class CHotFolderOutput : public JcOutputKind, public JcDrawEntries {
public:
    CHotFolderOutput(JcHotFolderHost& host, JcRenderModule& render)
        : m_drawing(render, m_hRenderJob), m_host(host), m_render(render) {}

    friend std::int32_t DsplStartDoc(CJobCon* job, JcHotFolderHost& host, JcRenderModule* render);

    std::int32_t EndDoc(CJobCon* job) override;
    std::int32_t AbortDoc(CJobCon* job) override;
    std::uint32_t StartPage(CJobCon* job, JcBandPlan* plan) override;
    std::int32_t EndPage(CJobCon* job, std::int32_t cancelled) override;
    std::int32_t FeedLines(CJobCon* job, RecordRect* band, std::int32_t height) override;
    std::int32_t SetOrigin(CJobCon* job, JcPoint offset) override;
    std::uint32_t SlotCount() const override { return 500; }
    std::uint32_t ByteBudget() const override { return 0x500000; }
    std::uint32_t CacheMaxWidth() const override { return 248; }
    std::uint32_t CacheMaxHeight() const override { return 248; }
    JcDrawEntries* Drawing() override { return this; }
    std::int32_t DrawBoxCore(const std::int32_t box[4], std::uint32_t colour) override
    {
        return m_drawing.DrawBoxCore(box, colour);
    }
    std::int32_t SetPen(const std::uint8_t* r, std::size_t size) override { return m_drawing.SetPen(r, size); }
    std::int32_t SetPattern(const std::uint8_t* r, std::size_t size) override { return m_drawing.SetPattern(r, size); }
    std::int32_t SetColor(const std::uint8_t* r) override { return m_drawing.SetColor(r); }
    std::int32_t SetMapping(const std::uint8_t* r) override { return m_drawing.SetMapping(r); }
    std::int32_t BeginPath(const std::uint8_t* r) override { return m_drawing.BeginPath(r); }
    std::int32_t EndPath(const std::uint8_t* r) override { return m_drawing.EndPath(r); }
    std::int32_t SetArea(const std::uint8_t* r, std::size_t size) override { return m_drawing.SetArea(r, size); }
    std::int32_t DrawPrimitive(const std::uint8_t* r, std::size_t size) override
    {
        return m_drawing.DrawPrimitive(r, size);
    }
    std::int32_t DrawImage(const std::uint8_t* record, std::size_t size, const std::uint8_t* block, std::size_t blockSize,
                           const std::uint8_t* source) override
    {
        return m_drawing.DrawImage(record, size, block, blockSize, source);
    }
    std::int32_t AreaOp(const std::uint8_t* block, std::size_t size, std::int32_t x, std::int32_t y) override
    {
        return m_drawing.AreaOp(block, size, x, y);
    }

    // The band walk: the next band's rectangle along the feed by the page placement (`height`
    // lines, 0 for the planned step); 1 more bands follow, 2 the last band, 0 on failure.
    // QYDataOut's file road: one rendered band of 32-bit cells into the page bitmap.
    std::int32_t DeliverBand(std::uint16_t band, std::uint8_t* cells);

    JcDataOutPage m_page;
    std::int32_t m_bSwapAxes = 0;
    std::u16string m_wstrHotFolderPath, m_wstrJobDirPath, m_wstrTempDirPath, m_wstrUuid, m_wstrJobEndFileName,
        m_wstrPageImageFileNameMacro, m_wstrPageFilePath, m_wstrPageTempPath, m_wstrJobInfoName, m_wstrDevmodeName;
    std::int32_t m_nDriverWait = 0;
    std::uint32_t m_nPagesDone = 0;
    void* m_hRenderJob = nullptr;
    std::uint32_t m_dwState = 0;
    std::uint16_t m_wColourMode = 0;
    std::uint32_t m_dwRenderFlags = 0;
    std::uint16_t m_wOrientation = 0, m_wFlip = 0, m_wPlacement = 1, m_wFeedDir = 0, m_wOptions = 0;
    std::int32_t m_xfPage[6] = {};
    std::uint16_t m_wBandCount = 0;
    std::uint32_t m_nBandStep = 0;
    std::int32_t m_nMargin = 0;
    std::uint16_t m_wBandState = 0;        // 1 first band, 2 later bands, 3 page done
    RecordRect m_rcBand;
    std::int32_t m_nOriginX = 0, m_nOriginY = 0;
    bool m_bFolderMade = false;
    CDsplDrawing m_drawing;   // pen, brush, mix, clip and path state with the module's caches

private:
    void ComputeBandPlan();
    void Log(int level, const char* function, const std::string& message) { m_host.Log(level, function, message); }
    // A failed job: the work folder and a job folder the print manager cannot have taken (no
    // "jobend.dat") go, with what this context put into them.
    void RemoveUnfinished();

    JcHotFolderHost& m_host;
    JcRenderModule& m_render;
    std::unique_ptr<JcPageFile> m_file;
};

// DsplStartDoc: the hot-folder output context of a job into its slot 1: 1 ready, 0 failed (the
// context stays in the slot unless the job was refused or no rendering module was given).
std::int32_t DsplStartDoc(CJobCon* job, JcHotFolderHost& host, JcRenderModule* render);

// The page file name for page `number` from a pattern holding one integer conversion (%d, with
// an optional 0 flag and width); false for any other pattern (it comes from outside).
bool JcFormatPageName(const std::u16string& pattern, std::uint32_t number, std::u16string* name);
// The two bitmap headers of a W x H page (24-bit, top-down); false when the file would pass 4 GiB.
bool JcBuildBitmapHeaders(JcDataOutPage* page);

}  // namespace kv::jobcontrol
