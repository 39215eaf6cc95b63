// The job's colour profiles and transforms: for each class of drawing whose ICM flag is set
// (images, graphics, text) the input and output profiles named in the job block are opened from
// the system colour directory (or, for custom-profile identifiers, by the file name the UI
// module gives) and joined into one transform, kept for the whole job.
#pragma once

#include <cstdint>

namespace kv::jobcontrol {

// The ICM intent of a job intent code: 1 saturation (2), 2 perceptual (0), 3 relative
// colorimetric (1), 4 absolute colorimetric (3); -1 for any other code (no transform).
inline std::int32_t JcIcmIntent(std::uint32_t code)
{
    switch (code) {
    case 1: return 2;
    case 2: return 0;
    case 3: return 1;
    case 4: return 3;
    default: return -1;
    }
}

// A name that asks the UI module: it begins with "ECFN" and holds no dot.
bool JcIsCustomProfileId(const char16_t* name);
// A profile name that may be joined to the colour directory: not empty, no folder or drive
// separator, not "." and no "..", no control characters. Names from the job block and from the UI
// module are checked before any open (a name with ".." or a separator could leave the folder).
bool JcIsBareProfileName(const char16_t* name);

}  // namespace kv::jobcontrol

#ifdef _WIN32
#include <windows.h>
#include <icm.h>

namespace kv::jobcontrol {

struct CJobCon;

// CJobCon::CreateColorTransform: null when a name is missing, a profile cannot be opened or the
// intent code is unknown. Both profiles are closed again in every case.
HTRANSFORM JcCreateColorTransform(CJobCon* job, const char16_t* input, const char16_t* output, std::uint32_t intent);
// A profile of the job by file name or custom identifier; null when it cannot be opened.
HPROFILE OpenJobProfile(CJobCon* job, const char16_t* name);
// A profile file of the system colour directory, opened for reading and validated.
HPROFILE OpenColorProfileByName(const wchar_t* fileName);
// Step 12 of the start: the transforms of the classes whose ICM flags are set, into
// `transforms` (images, text, graphics).
void JcCreateColorTransforms(CJobCon* job, void* transforms[3]);
// CJobCon::DeleteColorTransforms: deletes every transform that is set; 1.
std::int32_t JcDeleteColorTransforms(void* transforms[3]);

}  // namespace kv::jobcontrol
#endif
