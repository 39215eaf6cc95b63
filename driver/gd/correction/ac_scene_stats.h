// The scene statistics record (what the engine knows about a photograph), the face entry the
// face step adds to it, and the engine settings block: statistics ranges and face-detector
// settings (the reference colours, bytes 0-171) followed by the correction tuning values (the
// adjustment defaults, bytes 172-1003) and one further tuning word at byte 1152.
#pragma once

#include <cstddef>
#include <cstdint>

// A face: 51 signed 32-bit fields.
struct AcFaceEntry {
  std::int32_t width;          // 0: distance corner 0 - corner 1 (sample pixels)
  std::int32_t height;         // 1: distance corner 0 - corner 2
  std::int32_t area;           // 2: width x height
  std::int32_t score;          // 3
  std::int32_t zero4;          // 4
  std::int32_t corners[8];     // 5-12: corners 0..3 (x, y) in image coordinates
  std::int32_t colour[3];      // 13-15: mean skin colour, L*a*b* bytes (working copy: Y, R, G, B in 13-16)
  std::int32_t zero16;         // 16
  std::int32_t tilt;           // 17: tenths of a degree
  std::int32_t unused[25];     // 18-42
  std::int32_t sampleCorners[8];  // 43-50: corners 0..3 (x, y) in sample coordinates
};

// A colour group: three components and a spare byte (working copy: Y, R, G, B).
struct AcColourGroup {
  std::uint8_t c[4];
};

struct AcSceneStats {
  std::int32_t valid;                 // 0
  std::uint32_t pixelCount;           // 4: counted pixels of the whole sample
  AcColourGroup lowPoint;             // 8: 0.2 % lower percentiles, L*a*b*
  AcColourGroup highPoint;            // 12: 0.5 % upper percentiles
  std::uint8_t greySpread;            // 16: grey standard deviation
  std::uint8_t spare17[3];
  AcColourGroup cellMean[25];         // 20
  AcColourGroup cellMedian[25];       // 120
  AcColourGroup regionColor1;         // 220
  AcColourGroup neutralColor;         // 224
  std::uint8_t neutralShare;          // 228
  AcColourGroup regionColor4;         // 229
  std::uint8_t regionShare4;          // 233
  AcColourGroup regionColor3;         // 234
  std::uint8_t regionShare3;          // 238
  AcColourGroup regionColor2;         // 239
  std::uint8_t regionShare2;          // 243
  AcColourGroup regionColor5;         // 244
  std::uint8_t regionShare5;          // 248
  std::uint8_t rgbBoxShare;           // 249
  std::uint8_t outsideGreyShare;      // 250
  std::uint8_t neutralShareB;         // 251
  std::uint32_t greyLevels;           // 252
  std::uint32_t redLevels;            // 256
  std::uint32_t greenLevels;          // 260
  std::uint32_t blueLevels;           // 264
  std::uint32_t saturationLevels;     // 268
  std::uint8_t saturationShare;       // 272
  std::uint8_t spare273[3];
  std::int32_t hueMin;                // 276: degrees
  std::int32_t hueMax;                // 280
  std::int32_t hueLevels;             // 284
  std::uint8_t hueBandShareA;         // 288
  std::uint8_t hueBandShareB;         // 289
  std::uint8_t spare290[2];
  std::int32_t faceCount;             // 292
  AcFaceEntry faces[10];              // 296
  std::uint8_t coarseValleyCount[4];  // 2336: slot 0 grey, 1-3 red, green, blue
  std::uint8_t coarseValleyPos[4][5];
  std::uint32_t coarseValleyHeight[4][5];
  std::uint8_t coarsePeakCount[4];    // 2440
  std::uint8_t coarsePeakPos[4][5];
  std::uint32_t coarsePeakHeight[4][5];
  std::uint8_t fineValleyCount[4];    // 2544
  std::uint8_t fineValleyPos[4][20];
  std::uint32_t fineValleyHeight[4][20];
  std::uint8_t finePeakCount[4];      // 2948
  std::uint8_t finePeakPos[4][20];
  std::uint32_t finePeakHeight[4][20];
  std::uint32_t greyMax;              // 3352
  std::uint32_t cellHue[25];          // 3356
  std::uint32_t cellSaturation[25];
  std::uint32_t cellValue[25];
};

static_assert(sizeof(AcFaceEntry) == 51 * 4, "AcFaceEntry is 51 int32");
static_assert(offsetof(AcFaceEntry, colour) == 13 * 4 && offsetof(AcFaceEntry, tilt) == 17 * 4 &&
              offsetof(AcFaceEntry, sampleCorners) == 43 * 4, "AcFaceEntry fields");
static_assert(sizeof(AcSceneStats) == 3656, "AcSceneStats is 3656 bytes");
static_assert(offsetof(AcSceneStats, cellMean) == 20 && offsetof(AcSceneStats, regionColor1) == 220 &&
              offsetof(AcSceneStats, regionShare5) == 248 && offsetof(AcSceneStats, greyLevels) == 252 &&
              offsetof(AcSceneStats, hueMin) == 276 && offsetof(AcSceneStats, faceCount) == 292 &&
              offsetof(AcSceneStats, coarseValleyCount) == 2336 && offsetof(AcSceneStats, coarsePeakCount) == 2440 &&
              offsetof(AcSceneStats, fineValleyCount) == 2544 && offsetof(AcSceneStats, finePeakCount) == 2948 &&
              offsetof(AcSceneStats, greyMax) == 3352 && offsetof(AcSceneStats, cellHue) == 3356,
              "AcSceneStats field positions");

// (low, high) range of one channel.
struct AcRange16 {
  std::int16_t low;
  std::int16_t high;
};

// Bytes 0-171: statistics ranges and the face detector's settings.
struct AcReferenceColours {
  std::int32_t reserved;          // 0: bit 0x10 is the engine flag of the amount step
  AcRange16 groupRanges[5][3];    // 4: regions 1-5 hue, saturation, value
  AcRange16 whiteRanges[3];       // 64: RGB box red, green, blue
  AcRange16 meanRangesA[2];       // 76: neutral box A saturation, value
  AcRange16 meanRangesB[2];       // 84: neutral box B saturation, value
  AcRange16 fixedRanges[6];       // 92: grey range, hue band A, hue band B, hue-band saturation, grey range B, saturation band
  std::int32_t flagA;             // 116
  std::int32_t detectRegions;     // 120: face step enabled
  std::int32_t maxRegions;        // 124: maximum faces 1..35
  std::int32_t minRegionSize;     // 128: minimum face size >= 20
  std::int32_t maxRegionSize;     // 132: maximum face size <= 240
  std::uint8_t regionMask;        // 136: view flags
  std::uint8_t spare137[3];
  std::int32_t regionModeA;       // 140: rotated search 0..2
  std::int32_t regionModeB;       // 144: cascade selection 1..3
  std::int32_t regionArea[4];     // 148: search rectangle x0, y0, x1, y1 (all -1: everywhere)
  std::int32_t regionThreshold;   // 164: score threshold 0..1000
  std::int32_t regionLimit;       // 168: work limit 0..1000000
};
static_assert(sizeof(AcReferenceColours) == 172, "reference colours are bytes 0-171");
static_assert(offsetof(AcReferenceColours, whiteRanges) == 64 && offsetof(AcReferenceColours, fixedRanges) == 92 &&
              offsetof(AcReferenceColours, flagA) == 116 && offsetof(AcReferenceColours, detectRegions) == 120 &&
              offsetof(AcReferenceColours, regionMask) == 136 && offsetof(AcReferenceColours, regionArea) == 148 &&
              offsetof(AcReferenceColours, regionLimit) == 168, "reference colour positions");

// Bytes 172-1003: the defaults and tuning values of the automatic adjustments (positions are
// those of the whole settings block).
struct AcAdjustDefaults {
  std::uint8_t targetLuma;        // 172: key-luma target
  std::uint8_t defaultsVersion;   // 173: brightness gain
  std::uint8_t contrastDefault;   // 174: contrast gain
  std::uint8_t levelCValue;       // 175: balance gain
  std::uint8_t keyColours[4][4];  // 176: (0, R, G, B): region 2, 3, 4 targets
  std::uint8_t saturationDefault; // 192: saturation target
  std::uint8_t greenDefault;      // 193: region-2 strength
  std::uint8_t blueDefault;       // 194: region-3 strength
  std::uint8_t redHighDefault;    // 195: region-4 strength
  std::uint8_t constant13;        // 196
  std::uint8_t spare197;
  std::int16_t sharpenDefault;    // 198: sharpness scale
  std::int16_t defaultB;          // 200
  std::uint8_t defaultC;          // 202: spread target
  std::uint8_t levelEQuad[4];     // 203: bytes 204-206 region-2 offsets (signed)
  std::uint8_t levelFQuad[4];     // 207: bytes 208-210 region-3 offsets (signed)
  std::uint8_t fixedQuad[4];      // 211
  std::uint8_t levelHQuad[4];     // 215: bytes 216-218 tint offsets (signed)
  std::uint8_t spare219;
  std::int16_t regionScoreMin;    // 220: minimum face score
  std::uint8_t defaultD;          // 222: shadow limit
  std::uint8_t defaultE;          // 223: highlight limit
  std::uint8_t defaultF;          // 224: highlight-cast gain
  std::uint8_t spare225;
  std::int16_t defaultG;          // 226: gamma maximum
  std::int32_t defaultH[4];       // 228: face-area limits (brightening 228, 232; colour 236, 240)
  std::uint8_t defaultI;          // 244: brightening strength
  std::uint8_t defaultJ;          // 245: colour strength for pale faces
  std::uint8_t nearWhite[4];      // 246: (0, R, G, B): ceilings 247-249
  std::int16_t colourListA[3][40];  // 250: memory-colour references (slots at entries 5..14)
  std::int16_t colourListB[3][40];  // 490: memory-colour targets
  std::uint8_t listBytesA[40];    // 730: hue gains at 735 + k
  std::uint8_t listBytesB[40];    // 770: saturation gains at 775 + k
  std::uint8_t listBytesC[40];    // 810: value gains at 815 + k
  std::uint8_t refRgb[6][3];      // 850: skin reference target colours
  std::uint8_t spare868[4];
  std::int16_t refLevels[6][3];   // 872: skin reference hue, saturation, value
  std::uint8_t spare908[6];
  std::uint8_t byteTableA[24];    // 914: membership trapezoids
  std::uint8_t spare938[4];
  std::uint8_t byteTableB[6];     // 942: membership heights
  std::uint8_t spare948[2];
  std::int16_t groupRanges2[4][6];  // 950: memory-colour shape values (regions 2, 3 at 950, 962)
  std::uint8_t tail[6];           // 998: signed offsets of the memory colours
};

struct AcEngineSettings {
  AcReferenceColours reference;   // 0
  AcAdjustDefaults adjust;        // 172
  std::uint8_t spare1004[148];
  std::int32_t modeTuning;        // 1152: the mode flag needs it to be other than 1
};

static_assert(sizeof(AcAdjustDefaults) == 1004 - 172, "adjustment defaults are bytes 172-1003");
static_assert(sizeof(AcEngineSettings) == 1156, "engine settings");
static_assert(offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, keyColours) == 176 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, saturationDefault) == 192 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, sharpenDefault) == 198 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, defaultC) == 202 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, levelEQuad) == 203 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, levelHQuad) == 215 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, regionScoreMin) == 220 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, defaultD) == 222 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, defaultG) == 226 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, defaultH) == 228 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, defaultI) == 244 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, nearWhite) == 246 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, colourListA) == 250 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, colourListB) == 490 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, listBytesA) == 730 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, listBytesC) == 810 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, refRgb) == 850 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, refLevels) == 872 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, byteTableA) == 914 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, byteTableB) == 942 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, groupRanges2) == 950 &&
              offsetof(AcEngineSettings, adjust) + offsetof(AcAdjustDefaults, tail) == 998 &&
              offsetof(AcEngineSettings, modeTuning) == 1152,
              "tuning value positions");

// Byte n of the settings block (the amount step addresses its tuning values by position).
inline std::uint8_t AcTuningByte(const AcEngineSettings& s, int n) {
  return reinterpret_cast<const std::uint8_t*>(&s)[n];
}
inline std::int8_t AcTuningSigned(const AcEngineSettings& s, int n) {
  return static_cast<std::int8_t>(AcTuningByte(s, n));
}
std::int16_t AcTuningWord(const AcEngineSettings& s, int n);
std::int32_t AcTuningLong(const AcEngineSettings& s, int n);
