// One printed page: one copy of the image of one QRM_PrintRequest. Drawn on the document's
// printer DC between StartPage and EndPage with its own DEVMODE, followed through the printer's
// job information, and reported to the application by its completion callback.
#pragma once

#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMPrintRequestBase.h"

#include <objidl.h>

#include <string>

class CQRMJob;
class CQRMNJob;
class CQRMDocument;

class CQRMPage : public CQRMPrintRequestBase {
public:
    // copies: the copy number in the low 32 bits, the number of copies in the high 32 bits.
    static CQRMPage* CreatePage(CQRMPrintProcessor* processor, CQRMPrinter* printer, uint32_t kind, const void* image,
                                const RECT* position, uint64_t copies, const DEVMODEW* devmode, bool callbackOnly,
                                QRMOptionalDrawCallback draw, void* context);
    ~CQRMPage() override = default;

    int DoNotify() override;
    void UpdateStatusPrintCompleteCancel() override;
    void ResetStatus() override;

    virtual int DoPrint(bool* printed);
    virtual void UpdateStatusJI(const MC_JobInfo& info);
    virtual void SetParentJob(CQRMJob* job);
    void SetNJob(CQRMNJob* njob) { m_pNJob = njob; }
    CQRMNJob* GetNJob() const { return m_pNJob; }
    void SetDocument(CQRMDocument* document) { m_pDocument = document; }
    CQRMDocument* GetDocument() const { return m_pDocument; }
    uint32_t GetPrintID() const;
    void SetPrintID(uint32_t id);
    bool IsCallbackOnly() const { return m_bCallbackOnly; }
    bool IsEndPage() const;
    void SetEndPage(bool end);
    void SetTransferSize(int imageWidth, int imageHeight, int areaWidth, int areaHeight);
    uint32_t GetTransferSize() const;
    // Length (mm) and time-out (ms) of the page; both 0 without an inner DEVMODE.
    virtual void CalcTimeout(int32_t* length, int32_t* timeout);
    uint32_t CopyNumber() const { return m_nCopy; }
    uint32_t Copies() const { return m_nCopies; }

private:
    CQRMPage(CQRMPrintProcessor* processor, CQRMPrinter* printer, const DEVMODEW* devmode);
    int DoPrintForImageFile();
    int DrawImage(HDC dc);
    bool ResetDCW(HDC dc);
    void RestoreDC(HDC dc);
    uint32_t ParentJobID() const;
    uint32_t NJobID() const;

    mutable std::shared_mutex m_idLock;
    uint32_t m_nPrintID = 0;
    mutable std::shared_mutex m_endLock;
    bool m_bEndPage = false;
    CQRMJob* m_pParentJob = nullptr;
    CQRMNJob* m_pNJob = nullptr;
    CQRMDocument* m_pDocument = nullptr;
    mutable std::shared_mutex m_transferLock;
    uint32_t m_nTransferSize = 0;
    uint32_t m_nKind = 0;
    std::wstring m_strPath;
    IStream* m_pStream = nullptr;
    bool m_bCentred = true;
    int32_t m_position[4] = {};
    uint32_t m_nCopy = 1;
    uint32_t m_nCopies = 1;
    bool m_bCallbackOnly = false;
    QRMOptionalDrawCallback m_pDraw = nullptr;
    void* m_pContext = nullptr;
    int32_t m_nCoefficient1 = 85;
    int32_t m_nCoefficient2 = 1600;
    int32_t m_nDrawPrintID = 0;
};
