// A plain, slow model of the error-diffusion kernels, written from the written rules
// separately from the fast kernels: the weight tables are data, the dots are kept per
// column and packed at the end, the noise is its own generator.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace refmodel {

struct Noise {
  uint32_t w[4];
  uint32_t Next();
};

struct Input {
  bool tone = false;
  std::vector<uint32_t> words;   // byte form: one word per block (TL in bits 31-24 ...);
                                 // tone form: two words per block
  std::vector<uint32_t> toneTable;  // 256 entries (tone form)
};

struct Matrix {
  std::vector<uint32_t> cells;   // W x H + 2
  uint32_t w = 0, h = 0, v = 2;
};

// Error rows with their spare cells: row[30 + column].
struct Rows {
  std::vector<int32_t> a, b;
};

// Runs the kernel of `kind` (8, 7: one bit; 3, 1, 5: two bits) for one line pair.
// `upper`/`lower` are the output rows from the first output byte on (changed in place).
void Run(int kind, const std::vector<int32_t>& levels, const Input& in, const Matrix& m, int x0, int n, int d,
         uint32_t index, Noise& noise, Rows& rows, std::vector<uint8_t>& upper, std::vector<uint8_t>& lower);

// How often each case of the rules ran since the last reset ("empty", "drop", "full",
// "single", "single-none", "test-none", "S", "P", "Q", "R", "5a" .. "5f"), per kind.
std::map<std::string, int>& Coverage(int kind);

// Threshold table of a kind, computed from the breakpoints by plain rounding of doubles.
std::vector<int32_t> ThresholdTable(int kind);

}  // namespace refmodel
