// The services through which command objects and pages see an open property sheet: strings and
// dialogs of the resource set (`IUtilRes`), the visual-styles holder (`IUtilTheme`), the settings
// (`IUtilData`), the form-object registry (`WinObj::CWinObj`) and the plain storage the sheet
// state keeps for commands; and the driver-choice warning command. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#undef DialogBox  // the platform's macro of the same name takes four arguments

namespace kv::driverui {

class CData;
class CQYRes;
class CSheetState;
class CUxThemeDll;

// A form object of a sheet, known by its target id.
class IFormObj {
public:
    virtual int IsTarget(int id) = 0;
    virtual int GetTargetId() = 0;

protected:
    ~IFormObj() = default;
};

template <typename T>
class IElement {
public:
    virtual ~IElement() = default;
    virtual T* GetAt(std::size_t index) = 0;
    virtual std::size_t GetCount() = 0;
};

class IWinObj {
public:
    virtual ~IWinObj() = default;
    virtual void Add(IFormObj* object) = 0;
    virtual void Remove(IFormObj* object) = 0;
    virtual IElement<IFormObj>* GetElements() = 0;
    virtual IFormObj* Find(int id) = 0;
};

namespace WinObj {

// A fixed list of 20 {id, form object} pairs (capacity 0 when it could not be allocated).
template <typename T>
class CElement : public IElement<T> {
public:
    static constexpr std::size_t kCapacity = 20;
    struct Entry {
        std::uint32_t id = 0;
        T* object = nullptr;
    };
    CElement();
    T* GetAt(std::size_t index) override { return index < m_nCount ? m_pEntries[index].object : nullptr; }
    std::size_t GetCount() override { return m_nCount; }
    std::size_t Capacity() const { return m_nCapacity; }
    bool Append(std::uint32_t id, T* object);
    void RemoveAt(std::size_t index);

private:
    std::unique_ptr<Entry[]> m_pEntries;
    std::size_t m_nCapacity = 0;
    std::size_t m_nCount = 0;
};

// The registry of a sheet's form objects; ids are given out from 1.
class CWinObj : public IWinObj {
public:
    CWinObj();
    void Add(IFormObj* object) override;
    void Remove(IFormObj* object) override;
    IElement<IFormObj>* GetElements() override { return m_pElements.get(); }
    IFormObj* Find(int id) override;
    std::uint32_t NextId() const { return m_nNextId; }

private:
    std::unique_ptr<CElement<IFormObj>> m_pElements;
    std::uint32_t m_nNextId = 1;
};

}  // namespace WinObj

class IUtilData {
public:
    virtual ~IUtilData() = default;
    // The settings being edited.
    virtual CData* GetData() = 0;
};

class IUtilRes {
public:
    // A string of the UI module; 0 (and an empty buffer) when the modules are not usable.
    virtual int LoadString(int id, wchar_t* buffer, int size) = 0;
    // A modal dialog of the UI module: its result; -1 when the modules are not usable.
    virtual INT_PTR DialogBox(int templateId, HWND parent, DLGPROC procedure, LPARAM parameter) = 0;
    virtual HBITMAP LoadBitmap(int id) = 0;
    virtual ~IUtilRes() = default;
};

class IUtilTheme {
public:
    virtual BOOL IsThemeActive() = 0;
    virtual HRESULT EnableThemeDialogTexture(HWND window, DWORD flags) = 0;
    virtual int InstallThemedButton(HWND window) = 0;
    virtual int RemoveThemedButton(HWND window) = 0;
    virtual ~IUtilTheme() = default;
};

class IUtilComIns {
public:
    virtual void SetCommandWord(std::uint16_t value) = 0;
    virtual void SetToolPath(const wchar_t* path) = 0;
    virtual std::uint16_t GetCommandWord() = 0;
    virtual void GetToolPath(wchar_t* buffer, std::size_t size) = 0;
    virtual int GetMonitorLaunchFlag() = 0;
    virtual IUtilData* GetUtilData() = 0;
    virtual IUtilRes* GetUtilRes() = 0;
    virtual IWinObj* GetWinObj() = 0;
    virtual CSheetState* GetSheetState() = 0;
    virtual void SetLinkedDriverName(const wchar_t* name) = 0;
    virtual void GetLinkedDriverName(wchar_t* buffer, std::size_t size) = 0;
    virtual int GetPermission() = 0;
    virtual IUtilTheme* GetUtilTheme() = 0;
    virtual ~IUtilComIns() = default;
    virtual std::uint32_t GetSheetValue() = 0;
    virtual int SetSheetValue(std::uint32_t value) = 0;
};

namespace UtilCommon {

class CUtilData : public IUtilData {
public:
    explicit CUtilData(CData* data) : m_pData(data) {}
    CData* GetData() override { return m_pData; }

private:
    CData* m_pData;
};

class CUtilRes : public IUtilRes {
public:
    explicit CUtilRes(CQYRes* resources) : m_pRes(resources) {}
    int LoadString(int id, wchar_t* buffer, int size) override;
    INT_PTR DialogBox(int templateId, HWND parent, DLGPROC procedure, LPARAM parameter) override;
    HBITMAP LoadBitmap(int id) override;

private:
    CQYRes* m_pRes;
};

class CUtilTheme : public IUtilTheme {
public:
    explicit CUtilTheme(CUxThemeDll* theme) : m_pTheme(theme) {}
    BOOL IsThemeActive() override;
    HRESULT EnableThemeDialogTexture(HWND window, DWORD flags) override;
    int InstallThemedButton(HWND window) override;
    int RemoveThemedButton(HWND window) override;

private:
    CUxThemeDll* m_pTheme;
};

// Built over a sheet state (not owned); each service is null when the sheet lacks its part.
class CUtilComIns : public IUtilComIns {
public:
    explicit CUtilComIns(CSheetState* state);
    void SetCommandWord(std::uint16_t value) override;
    void SetToolPath(const wchar_t* path) override;
    std::uint16_t GetCommandWord() override;
    void GetToolPath(wchar_t* buffer, std::size_t size) override;
    int GetMonitorLaunchFlag() override;
    IUtilData* GetUtilData() override { return m_pData.get(); }
    IUtilRes* GetUtilRes() override { return m_pRes.get(); }
    IWinObj* GetWinObj() override;
    CSheetState* GetSheetState() override { return m_pState; }
    void SetLinkedDriverName(const wchar_t* name) override;
    void GetLinkedDriverName(wchar_t* buffer, std::size_t size) override;
    int GetPermission() override;
    IUtilTheme* GetUtilTheme() override { return m_pTheme.get(); }
    std::uint32_t GetSheetValue() override;
    int SetSheetValue(std::uint32_t value) override;

private:
    CSheetState* m_pState;
    std::unique_ptr<CUtilData> m_pData;
    std::unique_ptr<CUtilRes> m_pRes;
    std::unique_ptr<CUtilTheme> m_pTheme;
};

}  // namespace UtilCommon

// The interfaces a command object carries.
class ITargetObject {
public:
    virtual ~ITargetObject() = default;
    virtual int IsTarget(int id) = 0;
    virtual int GetTargetId() = 0;
};
class IExecute {
public:
    virtual int Execute() = 0;
    virtual ~IExecute() = default;
};
class IUpdFlg {
public:
    virtual ~IUpdFlg() = default;
    virtual int GetUpdateFlag() = 0;
};
class IUtilCommand {
public:
    virtual ~IUtilCommand() = default;
};
class IUtilExe {
public:
    virtual ~IUtilExe() = default;
};
class IUtilCommandSpec {
public:
    virtual ~IUtilCommandSpec() = default;
};

namespace Peices {
// The base of the driver-choice warning command.
class CDrvChoiseWrnUI {
public:
    virtual ~CDrvChoiseWrnUI() = default;
};
}  // namespace Peices

namespace UtilImp {

// Shows the warning that another printer driver should be used (template 6950).
class CDrvChoiseWrnUIImp : public Peices::CDrvChoiseWrnUI,
                           public IUtilCommand,
                           public IUtilExe,
                           public ITargetObject,
                           public IExecute,
                           public IUtilCommandSpec,
                           public IUpdFlg {
public:
    static constexpr std::uint16_t kTemplate = 6950;
    CDrvChoiseWrnUIImp(HWND parent, IUtilComIns* services) : m_hParent(parent), m_pServices(services) {}
    int IsTarget(int id) override { return id == m_wTargetId; }
    int GetTargetId() override { return m_wTargetId; }
    // 1 when it could not run (no resources or no parent window), else 0.
    int Execute() override;
    int GetUpdateFlag() override { return static_cast<int>(m_dwUpdateFlag); }

private:
    HWND m_hParent;
    IUtilComIns* m_pServices;
    std::uint32_t m_dwUpdateFlag = 0;
    std::uint16_t m_wTargetId = kTemplate;
};

}  // namespace UtilImp

}  // namespace kv::driverui
#endif
