// The caller's blocks of any version, copied into the newest layout: fields introduced after the
// caller's version read as zero (or as their stated default).
#pragma once

#include "driver/gd/bandout/job_blocks.h"

namespace kv::bandout {

// PRTSTRUCT of version 1 and up; a block older than version 3 gets the colour mode as its second
// colour mode. Sub-block pointers are copied, not followed.
void NormalizePrtStruct(const PRTSTRUCT& in, PRTSTRUCT* out);
// PRTMediaOpt: the u16s at 26..30 from version 2, the media id from version 3 (and then flag bit
// 30); below version 2 the flag word keeps bits 0..6, below version 3 bits 0..9. Stored version 3.
void NormalizeMediaOpt(const PRTMediaOpt& in, PRTMediaOpt* out);
// PRTJobIdent: host data from version 2 (else 0, the int at 68 -1), host fields from version 3.
void NormalizeJobIdent(const PRTJobIdent& in, PRTJobIdent* out);
// HTSTRUCT: the pointer at 64 from version 2, those at 72..88 from version 3, the page command
// record from version 100. Stored version 100.
void NormalizeHtStruct(const HTSTRUCT& in, HTSTRUCT* out);

}  // namespace kv::bandout
