/*
 * Keeps three optional colour settings, balance, density and gradation, and applies the ones that
 * are set to an image through the CDllGray binding. The pattern makers draw sheets of trial
 * corrections: for each table row they put a trial value into this object, correct a copy of the
 * sample and place it with its label on the canvas. They put the earlier values back at the end,
 * so the object is changed while a sheet is being made.
 */
#include "station/maintenance/gray/ColorAdjust.h"

#include <algorithm>
#include <cwchar>

#include "station/maintenance/gray/GrayDll.h"
#include "station/maintenance/gray/GraySerializer.h"

namespace ZULGray {

// Each row gives the red, green and blue step, the column and row on the sheet, and the label. RY
// is red +1 and blue -1 at column 1, row 1. Sheet row 1 runs from R to GC, and row 2 from C back
// to MR, right to left.
const StepRow kDirectionTable[kDirectionCount] = {
    {0, 0, 0, 0, 0, L"N"},   {1, 0, 0, 0, 1, L"R"},    {1, 0, -1, 1, 1, L"RY"}, {0, 0, -1, 2, 1, L"Y"},
    {0, 1, -1, 3, 1, L"YG"}, {0, 1, 0, 4, 1, L"G"},    {-1, 1, 0, 5, 1, L"GC"}, {-1, 0, 0, 5, 2, L"C"},
    {-1, 0, 1, 4, 2, L"CB"}, {0, 0, 1, 3, 2, L"B"},    {0, -1, 1, 2, 2, L"BM"}, {0, -1, 0, 1, 2, L"M"},
    {1, -1, 0, 0, 2, L"MR"},
};

// The three steps of a row are equal; MakeDensityPattern takes the density from the first.
const StepRow kDensityStepTable[kDensityStepCount] = {
    {0, 0, 0, 0, 0, L" N"},    {1, 1, 1, 0, 1, L"D+1"},   {2, 2, 2, 1, 1, L"D+2"},   {3, 3, 3, 2, 1, L"D+3"},
    {4, 4, 4, 3, 1, L"D+4"},   {5, 5, 5, 4, 1, L"D+5"},   {-1, -1, -1, 0, 2, L"D-1"}, {-2, -2, -2, 1, 2, L"D-2"},
    {-3, -3, -3, 2, 2, L"D-3"}, {-4, -4, -4, 3, 2, L"D-4"}, {-5, -5, -5, 4, 2, L"D-5"},
};

const wchar_t* const kDirectionListNames[kDirectionCount] = {L"-", L"R", L"RY", L"Y", L"YG", L"G", L"GC",
                                                             L"C", L"CB", L"B", L"BM", L"M", L"MR"};

namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// A direction row from a screen's index; anything outside the table counts as row 0 (no step).
const StepRow& Direction(const int* row) {
    return (row != nullptr && *row >= 0 && *row < kDirectionCount) ? kDirectionTable[*row] : kDirectionTable[0];
}

// Row 2 with step 3 gives RY-3; row 0 stays N.
std::wstring StepLabel(int row, int step) {
    if (row == 0) return kDirectionTable[0].name;
    wchar_t text[32];
    std::swprintf(text, 32, L"%ls-%d", kDirectionTable[row].name, step);
    return text;
}

}  // namespace

// Made on first use, so that a balance never set stays distinct from one of 0, 0, 0:
// ApplyCorrection passes null for the former.
std::array<int, 3>& CColorAdjust::BalanceBlock() {
    if (!m_balance) m_balance.emplace(std::array<int, 3>{0, 0, 0});
    return *m_balance;
}

std::array<int, 18>& CColorAdjust::GradationBlock() {
    if (!m_gradation) m_gradation.emplace(std::array<int, 18>{});
    return *m_gradation;
}

// Each channel has six numbers, three input levels and then three output levels. Channel 1 with
// offset 3 reads elements 9 to 11, green's output levels.
std::vector<int> CColorAdjust::Levels(int channel, int offset) const {
    if (!m_gradation) return {};
    const auto* p = m_gradation->data() + channel * 6 + offset;
    return {p[0], p[1], p[2]};
}

void CColorAdjust::ReleaseAll() {
    ReleaseBalance();
    ReleaseDensity();
    ReleaseGradation();
}

void CColorAdjust::SetBalance(signed char red, signed char green, signed char blue) {
    BalanceBlock() = {red, green, blue};
}

// Replaces the balance: direction 2 (RY) with step 3 gives 3, 0, -3. A null step counts as 0.
void CColorAdjust::SetBalanceFromPattern(const int* direction, const int* step) {
    const StepRow& d = Direction(direction);
    const int s = step ? *step : 0;
    BalanceBlock() = {d.red * s, d.green * s, d.blue * s};
}

// Adds to the present balance, so repeated calls build up: with direction 2 and step 3, 5, 0, 0
// becomes 8, 0, -3.
void CColorAdjust::AddBalancePattern(const int* direction, const int* step) {
    const StepRow& d = Direction(direction);
    const int s = step ? *step : 0;
    auto& b = BalanceBlock();
    b[0] += d.red * s;
    b[1] += d.green * s;
    b[2] += d.blue * s;
}

void CColorAdjust::SetDensity(const int* value) { m_density = value ? *value : 0; }

void CColorAdjust::SetGradationPoint(int index, int red, int green, int blue) {
    auto& g = GradationBlock();
    if (index < 0 || index > 5) return;
    // Index 0..2: the input levels of point index+1; 3..5: the output levels of point index-2.
    g[static_cast<std::size_t>(0 + index)] = Clamp255(red);
    g[static_cast<std::size_t>(6 + index)] = Clamp255(green);
    g[static_cast<std::size_t>(12 + index)] = Clamp255(blue);
}

// Each point has one input level for all three channels and output levels shifted along the
// direction. Level 128, shift 10 and direction RY give the outputs 138, 128 and 118;
// SetGradationPoint limits a result such as 260 to 255.
void CColorAdjust::SetGradationFromPatterns(const int* direction1, const int* shift1, const int* level1,
                                            const int* direction2, const int* shift2, const int* level2,
                                            const int* direction3, const int* shift3, const int* level3) {
    const int* directions[3] = {direction1, direction2, direction3};
    const int* shifts[3] = {shift1, shift2, shift3};
    const int* levels[3] = {level1, level2, level3};
    for (int k = 0; k < 3; ++k) {
        const StepRow& d = Direction(directions[k]);
        const int level = levels[k] ? *levels[k] : 0;
        const int shift = shifts[k] ? *shifts[k] : 0;
        SetGradationPoint(k, level, level, level);
        SetGradationPoint(3 + k, level + shift * d.red, level + shift * d.green, level + shift * d.blue);
    }
}

// Returns false only for a null binding. An unusable binding or a failed Init leaves the image as
// it was and still gives true, so true does not show that pixels changed. Exit is called only
// after an Init that returned 0.
bool CColorAdjust::ApplyCorrection(CDllGray* binding, CRgbImage& image) {
    if (binding == nullptr) return false;
    if (!binding->IsUsable()) return true;
    int density = m_density ? *m_density : 0;
    if (binding->Init(m_balance ? m_balance->data() : nullptr, m_density ? &density : nullptr,
                      m_gradation ? m_gradation->data() : nullptr) != 0)
        return true;
    if (image.HasPixels())
        for (int y = 0; y < image.Height(); ++y) binding->DoEnhance(image.Width(), image.Row(y), image.Row(y));
    binding->Exit();
    return true;
}

bool CColorAdjust::Save(CSerializer& serializer, const int* paperKind) {
    return serializer.Write(*this, paperKind ? *paperKind : -1);
}

bool CColorAdjust::Load(CSerializer& serializer) { return serializer.Read(*this); }

// The board is the sample plus 30 lines for the label. A 100 by 80 sample makes boards of 100 by
// 110, so column 2, row 1 starts at (200, 110). If the board cannot be made, nothing is placed.
void CColorAdjust::PlaceBoard(CRgbImage& canvas, const CRgbImage& sample, const std::wstring& label, int column, int row) {
    CRgbImage board;
    if (!board.whiteBoad(sample.Width(), sample.Height() + 30)) return;
    for (int y = 0; y < sample.Height(); ++y)
        std::copy_n(sample.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sample.Width()) * 3,
                    static_cast<std::size_t>(sample.Width()) * 3, board.Row(y));
    board.DrawImageText(label, 10, sample.Height());
    const int x0 = column * board.Width(), y0 = row * board.Height();
    for (int y = 0; y < board.Height(); ++y)
        for (int x = 0; x < board.Width(); ++x) canvas.SetData(x0 + x, y0 + y, board.GetData(x, y));
}

bool CColorAdjust::MakeBalancePattern(CDllGray* binding, CRgbImage& canvas, const CRgbImage& sample, int step) {
    const int saved[3] = {GetBalanceR(), GetBalanceG(), GetBalanceB()};
    for (int row = 0; row < kDirectionCount; ++row) {
        CRgbImage patch(sample);
        // This overwrites the balance, so each patch shows its step alone and not on top of the
        // saved balance.
        SetBalanceFromPattern(&row, &step);
        ApplyCorrection(binding, patch);
        PlaceBoard(canvas, patch, StepLabel(row, step), kDirectionTable[row].column, kDirectionTable[row].row);
    }
    SetBalance(static_cast<signed char>(saved[0]), static_cast<signed char>(saved[1]), static_cast<signed char>(saved[2]));
    return true;
}

bool CColorAdjust::MakeDensityPattern(CDllGray* binding, CRgbImage& canvas, const CRgbImage& sample) {
    const int saved = GetDensity();
    for (const StepRow& r : kDensityStepTable) {
        CRgbImage patch(sample);
        SetDensity(&r.red);
        ApplyCorrection(binding, patch);
        PlaceBoard(canvas, patch, r.name, r.column, r.row);
    }
    SetDensity(&saved);
    return true;
}

bool CColorAdjust::MakeGradationPattern(CDllGray* binding, CRgbImage& canvas, const CRgbImage& sample, int shift, int xOffset) {
    const int savedBalance[3] = {GetBalanceR(), GetBalanceG(), GetBalanceB()};
    const std::vector<int> savedOut[3] = {GetOutputLevelsR(), GetOutputLevelsG(), GetOutputLevelsB()};
    // Has to be asked before GradationBlock below, which makes the block when there is none.
    const bool hadGradation = HasGradation();
    // The identity at the three points: every output level at its input level.
    auto& g = GradationBlock();
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) g[static_cast<std::size_t>(c * 6 + 3 + k)] = g[static_cast<std::size_t>(c * 6 + k)];

    const int w = sample.Width(), h = sample.Height();
    // Centres three rows of patches: a canvas 1000 high with patches 200 high gives 500 - 300 =
    // 200 as the top of row 0.
    const int top = canvas.Height() / 2 - 3 * h / 2;
    for (int row = 0; row < kDirectionCount; ++row) {
        // Starts each patch from the saved balance again, since AddBalancePattern would otherwise
        // pile one step on the next.
        SetBalance(static_cast<signed char>(savedBalance[0]), static_cast<signed char>(savedBalance[1]),
                   static_cast<signed char>(savedBalance[2]));
        AddBalancePattern(&row, &shift);
        CRgbImage patch(sample);
        ApplyCorrection(binding, patch);
        if (patch.HasPixels()) {
            // A square of width x width at the top, a white strip below, a white last column.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (y >= w || x == w - 1) patch.SetData(x, y, 0xFFFFFF);
        }
        patch.DrawImageText(StepLabel(row, shift), 10, w);
        const int x0 = xOffset + kDirectionTable[row].column * w;
        const int y0 = kDirectionTable[row].row * h + top;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) canvas.SetData(x0 + x, y0 + y, patch.GetData(x, y));
    }
    SetBalance(static_cast<signed char>(savedBalance[0]), static_cast<signed char>(savedBalance[1]),
               static_cast<signed char>(savedBalance[2]));
    // A block made just for this sheet is dropped; in an existing one only the output levels were
    // changed, so only they are put back.
    if (!hadGradation) {
        ReleaseGradation();
    } else {
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) g[static_cast<std::size_t>(c * 6 + 3 + k)] = savedOut[c][static_cast<std::size_t>(k)];
    }
    return true;
}

namespace {
std::unique_ptr<ApplicationFacade>& Singleton() {
    static std::unique_ptr<ApplicationFacade> instance;
    return instance;
}
}  // namespace

// When memory runs out the result is null, and the next call tries again.
ApplicationFacade* ApplicationFacade::GetInstance() {
    auto& instance = Singleton();
    if (!instance) {
        try {
            instance.reset(new ApplicationFacade());
        } catch (const std::bad_alloc&) {
            instance.reset();
        }
    }
    return instance.get();
}

// Pointers handed out earlier are invalid from here on; a later GetInstance makes a new object.
void ApplicationFacade::DeleteInstance() { Singleton().reset(); }

}  // namespace ZULGray
