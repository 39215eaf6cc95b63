// Row operations of the sharpening and noise-filter stages: luminance unsharp masking, the
// noise filter's dispatcher and combined mode, the luma/chroma converters, and the gradient and
// region smoothing passes.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/gd/correction/ac_table_set.h"

// One luma byte per pixel of the row (kind 6: the first byte; else (76G + 38R + 14B) >> 7) for
// rowBytes / pixel size pixels of the work record's outPixelKind.
void AcExtractLuma(const AcWorkConfig* config, const std::uint8_t* source, std::uint8_t* luma);
// Primes the sharpening rows from window rows 0 to 3; 0.
std::int32_t AcPrepareSharpen(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* window);
// Sharpens the centre row (window row 2) into the destination; -1 when rowBytes is 0 or the
// destination is missing.
std::int32_t AcSharpenRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* window,
                          std::uint8_t* dest);

// The noise filter's prepare and row functions as the noise-filter stage installs them.
std::int32_t AcNoisePrepareEntry(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows);
std::int32_t AcNoiseApplyEntry(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                               std::uint8_t* dest);
// Sets the table set's noise operations from its filterFlags (1 gradient, 2 region, 3 both) and
// runs the chosen prepare; -1 for other flags (operations unchanged) or a missing argument.
std::int32_t AcNoiseDispatch(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows);
std::int32_t AcNoisePrepareBoth(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows);
std::int32_t AcNoiseApplyBoth(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                              std::uint8_t* dest);

// Converters between the chain's rows and the passes' luma/chroma rows.
void AcToLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::uint8_t* source,
                    std::uint8_t* luma, std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity, std::int32_t my,
                    std::int32_t mc);
void AcToLumaChromaK6(const AcWorkConfig* config, const AcKindLayout& kind, const std::uint8_t* source,
                      std::uint8_t* luma, std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity, std::int32_t my,
                      std::int32_t mc);
void AcFromLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::int32_t* luma,
                      const std::int32_t* c1, const std::int32_t* c2, std::uint8_t* dest);
void AcFromLumaChromaK6(const AcWorkConfig* config, const AcKindLayout& kind, const std::int32_t* luma,
                        const std::int32_t* c1, const std::int32_t* c2, std::uint8_t* dest);

// The combined mode's hand-over: luma and chroma values (the gradient pass's output) into the
// region pass's luma and chroma rows, as writing them as a row of kind-6 pixels
// (AcFromLumaChromaK6) and reading that row back (AcToLumaChromaK6) gives them.
void AcValuesToLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::int32_t* luma,
                          const std::int32_t* c1, const std::int32_t* c2, std::uint8_t* lumaRow, std::uint8_t* c1Row,
                          std::uint8_t* c2Row, std::int32_t parity, std::int32_t my, std::int32_t mc);

// Gradient smoothing pass.
std::int32_t AcGradientSmoothPrepare(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows);
std::int32_t AcGradientSmoothRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                                 std::uint8_t* dest);
// A prepared pass's row into its output values only (gradientLumaOut, gradientChroma1Out,
// gradientChroma2Out), for the region pass of the combined mode.
std::int32_t AcGradientSmoothValues(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows);
// Region smoothing pass.
std::int32_t AcRegionSmoothPrepare(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows);
std::int32_t AcRegionSmoothRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                               std::uint8_t* dest);
// A prepared pass's row whose newest input row is the gradient pass's output values (combined
// mode) rather than rows[2 * regionLumaCentre].
std::int32_t AcRegionSmoothRowFromGradient(const AcWorkConfig* config, AcTableSet* set,
                                           const std::uint8_t* const* rows, std::uint8_t* dest);

// The three channels of every pixel of a centre row into the destination (8 or 16 bits), the
// unprepared passes' output.
void AcCopyCentreRow(const AcWorkConfig* config, const AcKindLayout& kind, const std::uint8_t* centre,
                     std::uint8_t* dest);
// Turns a ring of rows by one: the oldest becomes the newest.
void AcRotateRing(std::vector<std::uint8_t*>* ring);

// Pixels of a row: fullWidth, lowered to rowBytes / pixel size when the row is shorter.
std::int32_t AcRowPixels(const AcWorkConfig* config, const AcKindLayout& kind);
