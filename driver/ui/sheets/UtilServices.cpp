#include "driver/ui/sheets/UtilServices.h"

#include <new>

#include "driver/ui/common/SafeString.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

namespace WinObj {

template <typename T>
CElement<T>::CElement() : m_pEntries(new (std::nothrow) Entry[kCapacity]) {
    m_nCapacity = m_pEntries ? kCapacity : 0;
}

template <typename T>
bool CElement<T>::Append(std::uint32_t id, T* object) {
    if (m_nCount >= m_nCapacity) return false;
    m_pEntries[m_nCount++] = Entry{id, object};
    return true;
}

template <typename T>
void CElement<T>::RemoveAt(std::size_t index) {
    if (index >= m_nCount) return;
    for (std::size_t i = index + 1; i < m_nCount; ++i) m_pEntries[i - 1] = m_pEntries[i];
    m_pEntries[--m_nCount] = Entry{};
}

template class CElement<IFormObj>;

CWinObj::CWinObj() : m_pElements(new (std::nothrow) CElement<IFormObj>()) {}

void CWinObj::Add(IFormObj* object) {
    const std::uint32_t id = m_nNextId++;
    if (id != 0 && m_pElements && m_pElements->GetCount() < m_pElements->Capacity()) m_pElements->Append(id, object);
}

void CWinObj::Remove(IFormObj* object) {
    if (!object || !m_pElements || m_pElements->GetCount() == 0) return;
    const int target = object->GetTargetId();
    for (std::size_t i = 0; i < m_pElements->GetCount();) {
        IFormObj* element = m_pElements->GetAt(i);
        if (element && element->GetTargetId() == target) m_pElements->RemoveAt(i);
        else ++i;
    }
}

IFormObj* CWinObj::Find(int id) {
    if (!m_pElements) return nullptr;
    for (std::size_t i = 0; i < m_pElements->GetCount(); ++i) {
        IFormObj* element = m_pElements->GetAt(i);
        if (element && element->GetTargetId() == id) return element;
    }
    return nullptr;
}

}  // namespace WinObj

namespace UtilCommon {

int CUtilRes::LoadString(int id, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = L'\0';
    if (!m_pRes || !m_pRes->IsUsable()) return 0;
    return ::LoadStringW(m_pRes->UiModule(), static_cast<UINT>(id), buffer, size);
}

INT_PTR CUtilRes::DialogBox(int templateId, HWND parent, DLGPROC procedure, LPARAM parameter) {
    if (!m_pRes) return 0;
    if (!m_pRes->IsUsable()) return -1;
    return DialogBoxParamW(m_pRes->UiModule(), MAKEINTRESOURCEW(templateId), parent, procedure, parameter);
}

HBITMAP CUtilRes::LoadBitmap(int id) { return m_pRes ? m_pRes->LoadBitmap(id) : nullptr; }

BOOL CUtilTheme::IsThemeActive() { return m_pTheme ? m_pTheme->IsThemeActive() : FALSE; }

HRESULT CUtilTheme::EnableThemeDialogTexture(HWND window, DWORD flags) {
    return m_pTheme ? m_pTheme->EnableThemeDialogTexture(window, flags) : 0;
}

int CUtilTheme::InstallThemedButton(HWND window) {
    return m_pTheme && kv::driverui::InstallThemedButton(window, *m_pTheme) ? 1 : 0;
}

int CUtilTheme::RemoveThemedButton(HWND window) {
    if (!m_pTheme) return 0;
    kv::driverui::RemoveThemedButton(window);
    return 1;
}

CUtilComIns::CUtilComIns(CSheetState* state) : m_pState(state) {
    if (!state) return;
    if (state->settings) m_pData.reset(new (std::nothrow) CUtilData(state->settings));
    if (state->resources) m_pRes.reset(new (std::nothrow) CUtilRes(state->resources));
    if (state->theme) m_pTheme.reset(new (std::nothrow) CUtilTheme(state->theme));
}

void CUtilComIns::SetCommandWord(std::uint16_t value) {
    if (m_pState) m_pState->commandWord = value;
}

void CUtilComIns::SetToolPath(const wchar_t* path) {
    if (m_pState) SafeStrCopyW(m_pState->toolPath.data(), m_pState->toolPath.size(), path ? path : L"");
}

std::uint16_t CUtilComIns::GetCommandWord() { return m_pState ? m_pState->commandWord : 0; }

void CUtilComIns::GetToolPath(wchar_t* buffer, std::size_t size) {
    if (m_pState && buffer) SafeStrCopyW(buffer, size, m_pState->toolPath.data());
}

int CUtilComIns::GetMonitorLaunchFlag() { return m_pState ? m_pState->monitorFlag : 0; }

IWinObj* CUtilComIns::GetWinObj() { return m_pState ? m_pState->formObjects : nullptr; }

void CUtilComIns::SetLinkedDriverName(const wchar_t* name) {
    if (m_pState) SafeStrCopyW(m_pState->linkedDriverName.data(), m_pState->linkedDriverName.size(), name ? name : L"");
}

void CUtilComIns::GetLinkedDriverName(wchar_t* buffer, std::size_t size) {
    if (m_pState && buffer) SafeStrCopyW(buffer, size, m_pState->linkedDriverName.data());
}

int CUtilComIns::GetPermission() { return m_pState && m_pState->permission ? 1 : 0; }

std::uint32_t CUtilComIns::GetSheetValue() { return m_pState ? m_pState->spareValue : 0; }

int CUtilComIns::SetSheetValue(std::uint32_t value) {
    if (!m_pState) return 0;
    m_pState->spareValue = value;
    return 1;
}

}  // namespace UtilCommon


}  // namespace kv::driverui
