// The exports of Selby: the entry points over the Win32 platform.
#include <windows.h>
// Band output's own names that windows.h defines as macros.
#undef FindResource
#undef FreeModule
#undef ReportEvent

#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/selby.h"

using namespace kv::bandout;

// Compares sizes only. The casts in BandOut also need the same field order and types, so a change
// to one set of structures must be made in the other.
static_assert(sizeof(SelbyRect) == sizeof(BandRect) && sizeof(SelbyBand) == sizeof(BandData) &&
                  sizeof(SelbyBandExtra) == sizeof(BandExtra),
              "the band arguments of the exports are the converter's");

namespace {
CBandJob* Job(void* handle) { return static_cast<CBandJob*>(handle); }
}  // namespace

extern "C" {

int KV_BANDOUT_CALL InitJob(void** job, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules)
{
    // The incoming *job is read, so the caller must set it before the call. With a null job,
    // BandInitJob still gets a valid pointer, to a local null handle.
    CBandJob* handle = job ? Job(*job) : nullptr;
    const int rc = BandInitJob(CurrentPlatform(), &handle, prt, modules);
    if (job) *job = handle;   // unchanged when a block check failed
    return rc;
}

int KV_BANDOUT_CALL InitPage(void* job, const HTSTRUCT* page) { return BandInitPage(Job(job), page); }

int KV_BANDOUT_CALL BandOut(void* job, const SelbyRect* dataRect, SelbyBand* band, SelbyBand* band2,
                            SelbyRect* bandRect, SelbyBandExtra* extra)
{
    // The pointers are passed on as they came, so whatever the converter writes through the
    // non-const ones lands in the caller's own structures.
    return BandBandOut(Job(job), reinterpret_cast<const BandRect*>(dataRect), reinterpret_cast<BandData*>(band),
                       reinterpret_cast<BandData*>(band2), reinterpret_cast<BandRect*>(bandRect),
                       reinterpret_cast<BandExtra*>(extra));
}

int KV_BANDOUT_CALL TerminatePage(void* job) { return BandTerminatePage(Job(job)); }
int KV_BANDOUT_CALL DestroyJob(void* job) { return BandDestroyJob(Job(job)); }

int KV_BANDOUT_CALL ResetJob(void** job, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules)
{
    CBandJob* handle = job ? Job(*job) : nullptr;
    // Works on a local copy of the handle and does not write *job back. Unlike in InitJob, a null
    // job is passed on as null.
    return BandResetJob(job ? &handle : nullptr, prt, modules);
}

int KV_BANDOUT_CALL TerminatePageEx(void* job, const PageEndBlock* block) { return BandTerminatePageEx(Job(job), block); }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
