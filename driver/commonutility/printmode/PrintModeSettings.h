// The settings of the print-mode definition file (module id 1) that the driver-side utility
// library reads, over the XML nodes of the common library (the platform's DOM parser on Windows,
// the small parser natively): which of the printer's correction tables applies to a media and
// quality, and the cut length and print-area limits of a media.
//
//   <... document element ...>
//     <setting>
//       <print_correct><apply media_sys_id= quality_sys_id= data_index=/>...</print_correct>
//       <calibration><apply .../>...</calibration>
//       <cut_length default= ex_printarea_max_top= ex_printarea_max_bottom=>
//         <paper media_sys_id= length=/>...
//       </cut_length>
//     </setting>
//
// Plain C++: built natively too (and fuzzed there).
#pragma once

#include "common/ZULXmlNode.h"

namespace kv::oakridge {

enum : int {
    kCorrectionTablePrintCorrect = 1,  // BRS
    kCorrectionTableCalibration = 2,   // colour base
};

// Looks in the table for the first "apply" element whose media_sys_id and quality_sys_id equal
// the system ids. True and its data_index when one does; false when none matches, and on any
// fault of the document (no "setting" or table element, an "apply" without one of its three
// attributes, a table number other than 1 or 2). A broken file thus means no correction applies.
bool FindCorrectionIndex(const ZULXmlDocument& document, int table, int mediaSysId, int qualitySysId, int& dataIndex);

struct CutLength {
    int cutLength = 0;
    int printAreaMaxTop = 0;
    int printAreaMaxBottom = 0;
};
// The cut length of a media (system id): "default" unless a "paper" child with that
// media_sys_id gives its "length" (the first in document order; children without media_sys_id
// are skipped). 0; -1999 no "setting" or "cut_length"; -1002 an empty (or absent) default,
// ex_printarea_max_top, ex_printarea_max_bottom, or an empty length of the matching paper.
// `out` is changed only on success.
int ReadCutLength(const ZULXmlDocument& document, int mediaSysId, CutLength& out);

// A decimal attribute text as the readers take it (leading blanks and sign, digits; else 0,
// saturated to the int range).
int DecimalValue(const std::wstring& text);

}  // namespace kv::oakridge
