// The correction chain of the colour-correction library: colour balance, density and gradation,
// each reduced to three 256-entry 16-bit tables, composed in that order and applied to RGB
// pixels; and the 26-byte gray data record that stores the values.
//
// Plain C++: the tables come out bit-identical in every build (powers through the shared
// deterministic Log/Exp, SSE2 maths on x86).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fairholt {

using Table = std::array<std::uint16_t, 256>;

// The table set of one correction: one table per channel, created as the identity (i x 257).
class CInterrupt {
public:
    CInterrupt();
    virtual ~CInterrupt() = default;
    std::array<Table, 3> table;
};

class CCorrection {
public:
    virtual ~CCorrection() = default;
    virtual const CInterrupt* Tables() const { return &m_tables; }

protected:
    CInterrupt m_tables;
};

class CColorBalance : public CCorrection {
public:
    virtual void SetChannel0(int value) { FillTable(m_tables.table[0], value); }
    virtual void SetChannel1(int value) { FillTable(m_tables.table[1], value); }
    virtual void SetChannel2(int value) { FillTable(m_tables.table[2], value); }
    virtual void FillTable(Table& table, int value);
};

class CColorDensity : public CCorrection {
public:
    // Single-channel forms: the same curve as SetAll, on one channel.
    virtual void SetChannel0(int value) { FillTable(m_tables.table[0], value); }
    virtual void SetChannel1(int value) { FillTable(m_tables.table[1], value); }
    virtual void SetChannel2(int value) { FillTable(m_tables.table[2], value); }
    virtual void SetAll(int value);
    virtual void FillTable(Table& table, int value);
};

// A cubic spline through n points whose x and y arrays belong to the caller.
class CSpline {
public:
    virtual ~CSpline() = default;
    virtual void Allocate(int n);
    virtual void SetPoints(int n, const double* x, const double* y, bool allocate);
    virtual void Compute(int n, const double* x, const double* y, bool allocate) { SetPoints(n, x, y, allocate); }
    virtual double Evaluate(double x) const;
    virtual void CopyFrom(const CSpline& other);
    virtual void Free();
    // Second derivatives from the end slopes; a slope above 0.99e30 makes that end natural.
    virtual void SecondDerivatives(double slopeStart, double slopeEnd);

private:
    int m_count = 0;
    const double* m_x = nullptr;
    const double* m_y = nullptr;
    std::vector<double> m_y2;
    std::vector<double> m_work;
};

class CColorGradation : public CCorrection {
public:
    CColorGradation();
    virtual void Reset();
    virtual void DeleteSplines();
    virtual void SetPointsChannel0(const int* inputs, const int* outputs) { SetChannelPoints(0, inputs, outputs); }
    virtual void SetPointsChannel1(const int* inputs, const int* outputs) { SetChannelPoints(1, inputs, outputs); }
    virtual void SetPointsChannel2(const int* inputs, const int* outputs) { SetChannelPoints(2, inputs, outputs); }
    virtual void ComputeTables();
    virtual void SetChannelPoints(int channel, const int* inputs, const int* outputs);

private:
    void SetDefaultPoints();
    std::array<std::unique_ptr<CSpline>, 3> m_splines;
    std::array<std::array<double, 5>, 3> m_x{};
    std::array<std::array<double, 5>, 3> m_y{};
};

// The default gradation of every channel: P1, P2, P3 at 64, 128, 191, in and out (identity).
inline constexpr int kDefaultLevels[3] = {64, 128, 191};

// Up to three corrections keyed by class name, applied in name order (balance, density,
// gradation), and the values they were set from.
class CColorCorrector {
public:
    CColorCorrector();
    virtual ~CColorCorrector() = default;
    // Corrects count pixels of 3 bytes from src into dst (which may be src).
    virtual bool Apply(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) const;
    virtual void SetBalance(int c0, int c1, int c2);
    virtual void SetDensity(int value);
    // Input levels of channels 0, 1, 2 (P1..P3 each), then output levels of channels 0, 1, 2.
    virtual void SetGradation(const int* in0, const int* in1, const int* in2,
                              const int* out0, const int* out1, const int* out2);
    virtual void Clear() { m_corrections.clear(); }

    // The composed tables (identity when no correction is set).
    std::array<Table, 3> ComposedTables() const;

    // Stored values, in the library's block orders.
    int balance[3] = {0, 0, 0};
    int density = 0;
    int gradation[18];  // ch0 in P1..P3, ch0 out, ch1 in, ch1 out, ch2 in, ch2 out

private:
    template <class T>
    T& Get(const char* name);
    std::map<std::string, std::unique_ptr<CCorrection>> m_corrections;
};

// Byte accessor over a record buffer.
class CColorBaseUpdate {
public:
    virtual ~CColorBaseUpdate() = default;
    virtual void Nothing() {}
    virtual void WriteByte(std::uint8_t* buffer, std::size_t position, std::uint8_t value) { buffer[position] = value; }
    virtual std::uint8_t ReadByte(const std::uint8_t* buffer, std::size_t position) const { return buffer[position]; }
};

inline constexpr std::size_t kGrayDataSize = 26;
inline constexpr std::uint8_t kGrayRecordMark = 0x47;  // "G"

// Writes the record of the corrector's stored values and paper kind into record[0..25].
void MakeGrayRecord(const CColorCorrector& corrector, int paperKind, std::uint8_t* record);

// Decodes a record of size bytes: true when it holds one (mark "G", at least 26 bytes);
// otherwise the outputs get the defaults and the result is false.
bool ReadGrayRecord(const std::uint8_t* bytes, std::size_t size, int balance[3], int* density, int gradation[18]);

}  // namespace fairholt
