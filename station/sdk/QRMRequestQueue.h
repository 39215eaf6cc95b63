// The two queues of a printer's print processor: the spooler-side jobs (CQRMRequestQueue) and
// the application's notification jobs (CQRMRequestNQueue), which decides whether a notification
// job joins the latest job or needs one of its own.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

class CQRMJob;
class CQRMNJob;
class CQRMDocument;

class CQRMRequestQueue {
public:
    CQRMRequestQueue() = default;
    virtual ~CQRMRequestQueue();
    CQRMRequestQueue(const CQRMRequestQueue&) = delete;
    CQRMRequestQueue& operator=(const CQRMRequestQueue&) = delete;

    virtual int AppendJob(CQRMJob* job);
    CQRMJob* GetJob(uint32_t id) { return FindJob(id); }
    virtual CQRMJob* GetNextPrintProcessJob();
    virtual CQRMJob* FindJobByDocumentName(const std::wstring& name);
    virtual CQRMDocument* FindDocument(const std::wstring& name);
    virtual int GetActiveJobs(std::vector<CQRMJob*>& out);
    virtual int GetRunningJobs(std::vector<CQRMJob*>& out);
    virtual bool IsFoundNoNotifiedJob();
    virtual bool IsFoundNoEndJob();
    virtual CQRMJob* FindJob(uint32_t id);
    virtual CQRMJob* GetLatestJob();
    void SetPrinterName(const std::wstring& name) { m_strPrinterName = name; }
    virtual int GetUnfinishedPageCount();
    virtual int GetSpooledPageCount();
    virtual void CalcTimeout(int32_t* length, int32_t* timeout);
    virtual int GabageColellect();
    virtual void DeleteAllJobs();
    size_t Count() const;

private:
    mutable std::shared_mutex m_listLock;
    std::vector<CQRMJob*> m_jobs;  // owned
    std::wstring m_strPrinterName;
};

class CQRMRequestNQueue {
public:
    CQRMRequestNQueue() = default;
    virtual ~CQRMRequestNQueue();
    CQRMRequestNQueue(const CQRMRequestNQueue&) = delete;
    CQRMRequestNQueue& operator=(const CQRMRequestNQueue&) = delete;

    // 0 (appended) or an error (the caller destroys the notification job).
    virtual int AppendNJob(CQRMNJob* njob);
    virtual int SelectJob(CQRMNJob* njob);
    CQRMNJob* GetNJob(uint32_t id) { return FindNJob(id); }
    virtual CQRMNJob* GetCancelRequestedNJob();
    virtual int GetActiveNJobs(std::vector<CQRMNJob*>& out);
    virtual bool IsFoundNoNotifiedNJob();
    virtual bool IsFoundNoEndNJob();
    void SetPrinterName(const std::wstring& name) { m_strPrinterName = name; }
    virtual int GabageColellect();
    void SetRequestQueue(CQRMRequestQueue* queue) { m_pRequestQueue = queue; }
    virtual void UpdateStatusFromJob(CQRMJob* job);
    virtual CQRMNJob* FindNJob(uint32_t id);
    virtual void DeleteAllNJobs();
    // Whether any notification job not yet notified belongs to the handle.
    bool HasLiveNJobsOf(void* handle);
    // Notification jobs of other handles not yet notified.
    bool HasLiveNJobsOtherThan(void* handle);
    size_t Count() const;

private:
    CQRMRequestQueue* m_pRequestQueue = nullptr;
    mutable std::shared_mutex m_listLock;
    std::vector<CQRMNJob*> m_njobs;  // owned
    std::wstring m_strPrinterName;
};
