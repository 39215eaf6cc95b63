// The correction engine linked into the module, as the correction set calls it.
#include "driver/gd/jobcontrol/Correction.h"

namespace kv::jobcontrol {

// Supplies the table of entry points through which correction sets reach the linked engine, built
// on first use and shared by its callers; the last entry is job control's own dither reset.
const JcCorrectionEngine& JcLinkedEngine()
{
    // Filled by position, so this order must follow the fields of JcCorrectionEngine.
    static const JcCorrectionEngine engine{AcCreateEngine,      AcDestroyEngine,  AcQuerySampling,     AcOpenContext,
                                           AcSampleImage,       AcComputeCorrection, AcAddSourceBlock, AcGetCorrectedBlock,
                                           AcApplyRows,         AcReleaseRows,    AcCloseContext,
                                           JcResetDitherNoise};
    return engine;
}

void JcResetDitherNoise(AcContext* context)
{
    if (context == nullptr || context->tables.preparedLut == nullptr) return;
    if (AcTransform* t = context->tables.preparedLut->transform.get()) {
        t->seed = 0;
        t->rowCounter = 0;
    }
}

}  // namespace kv::jobcontrol
