// The print qualities that the print-mode definition file allows for a paper.
#pragma once

#include <cstdint>

// For the paper of a media id in the firmware unit: the number of its qualities into count and,
// when qualityIds is not null, their system ids (the caller gives count elements, learnt by a
// first call with null). count stays as it was when the paper is not in the file. 0, the id
// conversion's or the module path's code, -1999 for a file that cannot be read or lacks its
// "definition"/"printmode" elements, -1002 for a paper without "media_sys_id", -1003 otherwise.
int ZULGetPrintModeInfo(int32_t mediaIdFw, uint32_t* count, int32_t* qualityIds);
