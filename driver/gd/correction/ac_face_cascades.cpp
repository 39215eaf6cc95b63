// The cascades built into the detector. Their data are converted from openly licensed
// cascades at build time when those are installed; a cascade that is not there leaves its
// pass out.
#include "driver/gd/correction/ac_face_detector.h"

#ifdef KV_HAVE_CASCADES
#include "ac_face_cascade_data.inc"
#else
const AcCascadeData* AcFrontalCascade() { return nullptr; }
const AcCascadeData* AcProfileCascade() { return nullptr; }
const AcCascadeData* AcEyeCascade() { return nullptr; }
#endif
