// The result codes of the print-ticket provider, the same numbers as the Windows HRESULTs they
// stand for, usable in the plain C++ parts (which build natively too).
#pragma once

#include <cstdint>

namespace kv::ticket {

using PtHr = std::int32_t;

inline constexpr PtHr kPtOk = 0;                                                 // S_OK
inline constexpr PtHr kPtFalse = 1;                                              // S_FALSE: not found
inline constexpr PtHr kPtFail = static_cast<PtHr>(0x80004005u);                  // E_FAIL
inline constexpr PtHr kPtInvalidArg = static_cast<PtHr>(0x80070057u);            // E_INVALIDARG
inline constexpr PtHr kPtOutOfMemory = static_cast<PtHr>(0x8007000Eu);           // E_OUTOFMEMORY
inline constexpr PtHr kPtPointer = static_cast<PtHr>(0x80004003u);               // E_POINTER
inline constexpr PtHr kPtNoInterface = static_cast<PtHr>(0x80004002u);           // E_NOINTERFACE
inline constexpr PtHr kPtNoAggregation = static_cast<PtHr>(0x80040110u);         // CLASS_E_NOAGGREGATION
inline constexpr PtHr kPtClassNotAvailable = static_cast<PtHr>(0x80040111u);     // CLASS_E_CLASSNOTAVAILABLE
inline constexpr PtHr kPtVersionNotSupported = static_cast<PtHr>(0x80040001u);   // E_VERSION_NOT_SUPPORTED
inline constexpr PtHr kPtTicketFormat = static_cast<PtHr>(0x80040003u);          // E_PRINTTICKET_FORMAT
inline constexpr PtHr kPtNoConflict = 0x00040001;                                // S_PT_NO_CONFLICT
inline constexpr PtHr kPtConflictResolved = 0x00040002;                          // S_PT_CONFLICT_RESOLVED

inline constexpr bool PtSucceeded(PtHr hr) { return hr >= 0; }
inline constexpr bool PtFailed(PtHr hr) { return hr < 0; }

}  // namespace kv::ticket
