// The decision rules of the cartridge warnings, shared by the status window's warning chooser and
// the genuine-cartridge check exports: the nation tables (which warning design, how often, with
// or without help), the timing of a repeated warning against the last warning date, and the
// plan of a check (how the per-cartridge results are found, or that the check ends at once).
// Plain C++ of every build.
#pragma once

#include "driver/statusmonitor/interface/DateText.h"

#include <cstddef>
#include <cstdint>

// Columns of a nation table row.
constexpr int CSICWRIDX_NATION = 0;
constexpr int CSICWRIDX_DISP = 1;
constexpr int CSICWRIDX_TIME = 2;
constexpr int CSICWRIDX_HELP = 3;

// The two nation tables, each ending with the row of nation -1 (written at build time).
extern const int32_t g_dwCsicWrTypeGrp[][4];
extern const int32_t g_dwCsicWrTypeGrp2[][4];
// Rows of each table, the -1 row included.
size_t CsicWrTypeRowCount();

// Display types of the warning (which design), as the tables give them.
constexpr int32_t CSICDISPTYPE_DEFAULT = -1;
constexpr int32_t CSICDISPTYPE_2 = 1;
constexpr int32_t CSICDISPTYPE_3 = 2;
constexpr int32_t CSICDISPTYPE_4 = 3;
constexpr int32_t CSICDISPTYPE_6 = 5;
// Timing types: how often the warning may come again.
constexpr int32_t CSICTIMETYPE_ONEWEEK = 1;
constexpr int32_t CSICTIMETYPE_ONEDAY = 2;
constexpr int32_t CSICTIMETYPE_MKIWT = 3;
constexpr int32_t CSICTIMETYPE_TWOMONTHS = 4;

struct CsicWrType {
    int32_t dispType = CSICDISPTYPE_DEFAULT;
    int32_t timingType = -1;
    int32_t helpFlag = 0;
};

// The row of the nation in the table (searched up to its -1 row); nation -1 gives -1, -1, 0.
CsicWrType CsicLookupWrType(int32_t nation, bool secondTable);

// The day of the year counted without leap days (month 1-12; another month counts as 0 days
// before it).
int32_t CsicDayOfYear(int32_t month, int32_t day);
// True when a warning of the timing type is due today; `last` null: no warning was stored.
bool CsicCheckWrTiming(int32_t timingType, int32_t rc, uint32_t allColor, const StmDate& today,
                       const StmDate* last);

// How a check finds its per-cartridge results.
enum class CsicResultSource {
    End,            // the check ends here: nothing is shown
    StatusLogo,     // the status check's own logo results
    LogoFlagTest,   // the logo-flag test of the logo flags within `rcMask`
    FormatII,       // the format-II check of the chips (mode `formatIIMode`)
    AllClear,       // every result 0
};

struct CsicCheckInputs {
    bool timed = false;          // the model's "MKIWT" is 1
    int32_t nation = -1;         // the user's nation, -1 unknown
    CsicWrType wrType;           // the nation's row (CsicLookupWrType)
    int32_t rc = -1;             // the status's RC bits, -1 without status
    int32_t logoFlags = -1;      // the status's logo flags, -1 without status
    uint32_t allColor = 0;       // the model's all-colour mask
    int32_t modelYear = 0;       // the profile's model year
    StmDate today;
    bool hasLast = false;        // a last warning date is stored
    StmDate last;
};

struct CsicCheckPlan {
    CsicResultSource source = CsicResultSource::End;
    uint32_t rcMask = 0;         // for LogoFlagTest
    int32_t formatIIMode = 0;    // for FormatII: 0 the nation's path, 1 the plain path
    bool nationPath = false;     // the nation's row decides the warning (else the default design)
};

CsicCheckPlan CsicPlanCheck(const CsicCheckInputs& in);

// True when one of the first `inkCount` results (at most 20) is 1.
bool CsicAnyFlagged(const int32_t* results, int32_t inkCount);
