// The exported interface of the colour-correction library Fairholt (C calling convention in
// both builds; paths are wide strings).
#pragma once

#include <cstdint>

#ifndef _WIN32
#define __cdecl
#endif

#ifdef __cplusplus
extern "C" {
#endif

// An opaque pointer filled in by GAVRIL_Init; it must not be used after GAVRIL_Exit.
typedef void* GAVRIL_HANDLE;

// Takes 3 balance values, 1 density and 18 gradation levels. A block may be null, but not all
// three at once.
int __cdecl GAVRIL_Init(const int* balance, const int* density, const int* gradation, GAVRIL_HANDLE* handle);
// The count is in pixels of 3 bytes, so both buffers need count * 3 bytes.
int __cdecl GAVRIL_DoEnhance(GAVRIL_HANDLE handle, int count, const unsigned char* src, unsigned char* dst);
int __cdecl GAVRIL_Exit(GAVRIL_HANDLE handle);
int __cdecl GAVRIL_ColorBaseUpdate(GAVRIL_HANDLE handle, int paperKind, const wchar_t* path);
int __cdecl GAVRIL_GetParameter(int* balance, int* density, int* gradation, const wchar_t* path);
int __cdecl GAVRIL_GetPaperKind(int* paperKind, const wchar_t* path);
int __cdecl GAVRIL_GetGrayDataSize(int* size);

// Pointer types for calling the exports through looked-up addresses; each must match its
// declaration above, as such a cast hides a mismatch.
typedef int(__cdecl* GAVRIL_Init_t)(const int*, const int*, const int*, GAVRIL_HANDLE*);
typedef int(__cdecl* GAVRIL_DoEnhance_t)(GAVRIL_HANDLE, int, const unsigned char*, unsigned char*);
typedef int(__cdecl* GAVRIL_Exit_t)(GAVRIL_HANDLE);
typedef int(__cdecl* GAVRIL_ColorBaseUpdate_t)(GAVRIL_HANDLE, int, const wchar_t*);
typedef int(__cdecl* GAVRIL_GetParameter_t)(int*, int*, int*, const wchar_t*);
typedef int(__cdecl* GAVRIL_GetPaperKind_t)(int*, const wchar_t*);
typedef int(__cdecl* GAVRIL_GetGrayDataSize_t)(int*);

#ifdef __cplusplus
}
#endif
