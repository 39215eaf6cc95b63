// The correction engine linked into the module, as the correction set calls it.
#include "driver/gd/jobcontrol/Correction.h"

namespace kv::jobcontrol {

const JcCorrectionEngine& JcLinkedEngine()
{
    static const JcCorrectionEngine engine{AcCreateEngine,      AcDestroyEngine,  AcQuerySampling,     AcOpenContext,
                                           AcSampleImage,       AcComputeCorrection, AcAddSourceBlock, AcGetCorrectedBlock,
                                           AcApplyRows,         AcReleaseRows,    AcCloseContext};
    return engine;
}

}  // namespace kv::jobcontrol
