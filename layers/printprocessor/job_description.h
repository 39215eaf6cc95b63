// The print-processor stand-in's job descriptions: a job block (JCJobBlock) from readable text,
// one "name = value" per line ('#' starts a comment), so tests and the kvjob tool describe jobs
// the way a person reads them:
//   hot_folder = 1
//   print_width = 4800        # device pixels
//   layout_flags = 0x8
//   printer_name = KV470 queue
// Numbers are decimal or 0x hexadecimal and must fit the field; unknown names, values that do not
// fit and text past a field's characters are errors naming the line.
#pragma once

#include <string>

#include "driver/gd/jobcontrol/JobBlock.h"

namespace kv::printprocessor {

// Fills `block` (zeroed first; variable part 1176 bytes unless "extra_size" says otherwise);
// false with `error` ("line N: ...") on bad input.
bool ParseJobDescription(const std::string& text, kv::jobcontrol::JCJobBlock* block, std::string* error);

}  // namespace kv::printprocessor
