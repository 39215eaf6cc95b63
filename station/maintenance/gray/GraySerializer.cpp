#include "station/maintenance/gray/GraySerializer.h"

#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/GrayDll.h"

namespace ZULGray {

bool CSerializer::Read(CColorAdjust& model) {
    if (m_binding == nullptr) return false;
    const bool usable = m_binding->IsUsable();
    int balance[3] = {0, 0, 0}, density = 0, gradation[18] = {};
    // The result is not needed: the library fills in the file's values or its defaults, and
    // values it could not read stay 0.
    if (usable) m_binding->GetParameter(balance, &density, gradation, m_path.c_str());
    model.SetBalance(static_cast<signed char>(balance[0]), static_cast<signed char>(balance[1]),
                     static_cast<signed char>(balance[2]));
    model.SetDensity(&density);
    for (int index = 0; index < 6; ++index)
        model.SetGradationPoint(index, gradation[index], gradation[6 + index], gradation[12 + index]);
    if (usable) {
        int kind = 'G';  // a file that cannot be read counts as "G"
        m_binding->GetPaperKind(&kind, m_path.c_str());
        if (kind == '-')
            m_paperKind = -1;
        else if (kind == 'G')
            m_paperKind = 0;
        else if (kind == 'L')
            m_paperKind = 1;
    }
    return true;
}

bool CSerializer::Write(const CColorAdjust& model, int paperKind) {
    const int kindByte = paperKind == 1 ? 'L' : paperKind == -1 ? '-' : 'G';
    if (!model.HasBalance() || !model.HasDensity() || !model.HasGradation()) return false;
    const int balance[3] = {model.GetBalanceR(), model.GetBalanceG(), model.GetBalanceB()};
    const int density = model.GetDensity();
    if (m_binding == nullptr || !m_binding->IsUsable()) return false;
    if (m_binding->Init(balance, &density, model.Gradation()->data()) != 0) return false;
    const int result = m_binding->ColorBaseUpdate(kindByte, m_path.c_str());
    m_binding->Exit();
    return result == 0;
}

}  // namespace ZULGray
