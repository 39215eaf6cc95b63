#include "station/sdk/QRMPrintRequestBase.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/sdk/QRMPage.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMYotAccessor.h"

#include <cstring>
#include <mutex>

CQRMPrintRequestBase::CQRMPrintRequestBase(CQRMPrintProcessor* processor, CQRMPrinter* printer, const DEVMODEW* devmode)
    : m_pPrinter(printer), m_pProcessor(processor)
{
    SetApplicationDevMode(devmode);
}

CQRMPrintRequestBase::~CQRMPrintRequestBase() { ReleaseDevModes(); }

CQRMPrintRequestBase::PagesEnd CQRMPrintRequestBase::PagesEndOf(const std::vector<CQRMPage*>& pages)
{
    PagesEnd end;
    for (CQRMPage* p : pages) {
        const uint32_t s = p->GetStatus();
        if (s & REQ_STATUS_CANCELED) end.canceled = true;
        if (s & REQ_STATUS_ERROR) end.error = true;
        if (!qrmstatus::IsNotified(s)) end.allNotified = false;
    }
    return end;
}

void CQRMPrintRequestBase::EndAfterPages(const PagesEnd& pages)
{
    if (pages.error)
        UpdateStatusPrintCompleteError();
    else if (pages.canceled)
        UpdateStatusPrintCompleteCancel();
    else
        UpdateStatusPrintComplete();
}

const wchar_t* CQRMPrintRequestBase::PrinterName() const
{
    return m_pPrinter ? m_pPrinter->PrinterName().c_str() : L"";
}

uint32_t CQRMPrintRequestBase::GetStatus() const
{
    std::shared_lock<std::shared_mutex> lock(m_statusLock);
    return m_nStatus;
}

void CQRMPrintRequestBase::SetStatus(uint32_t status)
{
    std::unique_lock<std::shared_mutex> lock(m_statusLock);
    m_nStatus = status;
}

void CQRMPrintRequestBase::Apply(uint32_t (*transition)(uint32_t))
{
    std::unique_lock<std::shared_mutex> lock(m_statusLock);
    m_nStatus = transition(m_nStatus);
}

void CQRMPrintRequestBase::End(uint32_t (*transition)(uint32_t), int32_t result)
{
    Apply(transition);
    std::unique_lock<std::shared_mutex> lock(m_completionLock);
    m_stCompletion.eCompleteResult = result;
}

QRMPrintCompletionData CQRMPrintRequestBase::GetCompletionData() const
{
    std::shared_lock<std::shared_mutex> lock(m_completionLock);
    return m_stCompletion;
}

const DEVMODEW* CQRMPrintRequestBase::GetApplicationDevMode() const
{
    return m_applicationDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(m_applicationDevmode.data());
}

void CQRMPrintRequestBase::SetApplicationDevMode(const DEVMODEW* devmode)
{
    if (!m_applicationDevmode.empty() || devmode == nullptr) return;
    const size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    if (size < sizeof(DEVMODEW)) {
        // Shorter than the public part: kept padded with zeros, so every public field can be read.
        m_applicationDevmode.assign(sizeof(DEVMODEW), 0);
        std::memcpy(m_applicationDevmode.data(), devmode, size);
        return;
    }
    try {
        const auto* bytes = reinterpret_cast<const uint8_t*>(devmode);
        m_applicationDevmode.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        ZUL_LOG_W(1, L"ApplicationDevMode copy error. size[%d] [%ls]", static_cast<int>(size), PrinterName());
    }
}

DEVMODEW* CQRMPrintRequestBase::CreateInnerDevmode(const DEVMODEW* devmode)
{
    CQRMYotAccessor* accessor = m_pProcessor ? m_pProcessor->GetYotAccess() : nullptr;
    return accessor ? accessor->CreateInnerDevmode(devmode, GetPrintSettingEX()) : nullptr;
}

const DEVMODEW* CQRMPrintRequestBase::GetInnerYotAdjustDevMode()
{
    if (m_pInnerDevmode != nullptr) return m_pInnerDevmode;
    const DEVMODEW* application = GetApplicationDevMode();
    if (application == nullptr) return nullptr;
    m_pInnerDevmode = CreateInnerDevmode(application);
    if (m_pInnerDevmode == nullptr) ZUL_LOG_W(1, L"CreateInnerYotDevmode error. [%ls]", PrinterName());
    return m_pInnerDevmode;
}

void CQRMPrintRequestBase::SetPrintSettingEX(const QRMPrintSettingEX* s)
{
    if (s == nullptr) return;
    ReleasePrintSettingEX();
    auto copy = std::make_unique<QRMPrintSettingCopy>();
    std::memcpy(copy->record.Header, s->Header, sizeof(s->Header));
    if (s->pnMedia) {
        copy->media = *s->pnMedia;
        copy->record.pnMedia = &copy->media;
    }
    if (s->pnColorManagementEx) {
        copy->colorManagementEx = *s->pnColorManagementEx;
        copy->record.pnColorManagementEx = &copy->colorManagementEx;
    }
    if (s->pnQualityType) {
        copy->qualityType = *s->pnQualityType;
        copy->record.pnQualityType = &copy->qualityType;
    }
    if (s->pnMargins) {
        copy->margins = *s->pnMargins;
        copy->record.pnMargins = &copy->margins;
    }
    if (s->pIsGrayAdjust) {
        copy->isGrayAdjust = *s->pIsGrayAdjust;
        copy->record.pIsGrayAdjust = &copy->isGrayAdjust;
    }
    if (s->pstPaperSize) {
        std::memcpy(copy->paperSize, s->pstPaperSize, sizeof(copy->paperSize));
        copy->record.pstPaperSize = copy->paperSize;
    }
    m_pstPrintSettingEX = std::move(copy);
}

void CQRMPrintRequestBase::ReleaseDevModes()
{
    m_applicationDevmode.clear();
    if (m_pInnerDevmode != nullptr) {
        CQRMYotAccessor* accessor = m_pProcessor ? m_pProcessor->GetYotAccess() : nullptr;
        if (accessor) accessor->ReleaseInnerDevmode(m_pInnerDevmode);
        m_pInnerDevmode = nullptr;
    }
}

std::wstring QRMSdkSettingsFile()
{
    wchar_t library[kZULPathBufferSize] = {};
    if (ZULUtilGetModulePathForSDK(ZULModuleID_QRM_SDK, 0, ZULModuleKind_Module, 0, library) != 0) return L"";
    return std::wstring(library) + L".ini";
}
