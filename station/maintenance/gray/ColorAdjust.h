// The gray engine's model: the colour balance, density and three-point gradation the operator
// edits, applied to images through the library binding, stored through a serializer and
// composed into the adjustment pattern charts; and the process-wide facade that owns it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/maintenance/gray/RgbImage.h"

namespace ZULGray {

class CDllGray;
class CSerializer;

// One row of a step table: the steps of red, green and blue, the patch's place on a chart.
struct StepRow {
    int red;
    int green;
    int blue;
    int column;
    int row;
    const wchar_t* name;
};

constexpr int kDirectionCount = 13;
constexpr int kDensityStepCount = 11;
extern const StepRow kDirectionTable[kDirectionCount];
extern const StepRow kDensityStepTable[kDensityStepCount];
// The names the screens' direction lists show ("-" for row 0).
extern const wchar_t* const kDirectionListNames[kDirectionCount];

class CColorAdjust {
public:
    virtual ~CColorAdjust() = default;

    virtual bool ApplyCorrection(CDllGray* binding, CRgbImage& image);
    virtual bool IsReady() const { return true; }
    virtual bool Save(CSerializer& serializer, const int* paperKind);
    virtual bool Load(CSerializer& serializer);
    virtual bool MakeBalancePattern(CDllGray* binding, CRgbImage& canvas, const CRgbImage& sample, int step);
    virtual bool MakeDensityPattern(CDllGray* binding, CRgbImage& canvas, const CRgbImage& sample);
    virtual bool MakeGradationPattern(CDllGray* binding, CRgbImage& canvas, const CRgbImage& sample, int shift, int xOffset);
    virtual void ReleaseBalance() { m_balance.reset(); }
    virtual void ReleaseDensity() { m_density.reset(); }
    virtual void ReleaseGradation() { m_gradation.reset(); }
    virtual void ReleaseAll();
    virtual void SetBalance(signed char red, signed char green, signed char blue);
    virtual void SetBalanceFromPattern(const int* direction, const int* step);
    virtual void SetDensity(const int* value);
    virtual void AddBalancePattern(const int* direction, const int* step);
    virtual void SetGradationPoint(int index, int red, int green, int blue);
    virtual void SetGradationFromPatterns(const int* direction1, const int* shift1, const int* level1,
                                          const int* direction2, const int* shift2, const int* level2,
                                          const int* direction3, const int* shift3, const int* level3);
    virtual int GetBalanceR() const { return m_balance ? (*m_balance)[0] : 0; }
    virtual int GetBalanceG() const { return m_balance ? (*m_balance)[1] : 0; }
    virtual int GetBalanceB() const { return m_balance ? (*m_balance)[2] : 0; }
    virtual int GetDensity() const { return m_density ? *m_density : 0; }
    virtual std::vector<int> GetInputLevelsR() const { return Levels(0, 0); }
    virtual std::vector<int> GetInputLevelsG() const { return Levels(1, 0); }
    virtual std::vector<int> GetInputLevelsB() const { return Levels(2, 0); }
    virtual std::vector<int> GetOutputLevelsR() const { return Levels(0, 3); }
    virtual std::vector<int> GetOutputLevelsG() const { return Levels(1, 3); }
    virtual std::vector<int> GetOutputLevelsB() const { return Levels(2, 3); }

    bool HasBalance() const { return m_balance.has_value(); }
    bool HasDensity() const { return m_density.has_value(); }
    bool HasGradation() const { return m_gradation.has_value(); }
    // The gradation in the library's order (red in, red out, green in, ..., blue out).
    const std::array<int, 18>* Gradation() const { return m_gradation ? &*m_gradation : nullptr; }

private:
    std::vector<int> Levels(int channel, int offset) const;
    std::array<int, 3>& BalanceBlock();
    std::array<int, 18>& GradationBlock();
    void PlaceBoard(CRgbImage& canvas, const CRgbImage& sample, const std::wstring& label, int column, int row);

    std::optional<std::array<int, 3>> m_balance;
    std::optional<int> m_density;
    std::optional<std::array<int, 18>> m_gradation;
};

class ApplicationFacade {
public:
    static ApplicationFacade* GetInstance();
    static void DeleteInstance();
    virtual ~ApplicationFacade() = default;

    CColorAdjust* ColorAdjust() const { return m_pColorAdjust.get(); }

private:
    ApplicationFacade() : m_pColorAdjust(std::make_unique<CColorAdjust>()) {}
    std::unique_ptr<CColorAdjust> m_pColorAdjust;
};

}  // namespace ZULGray
