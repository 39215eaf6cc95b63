// Deleting spooler jobs: the jobs a request takes, and a deletion that fails fails the request
// and leaves the printer without its reset.
#include "mc_fixture.h"

#include "station/machinecontrol/PrinterBidi.h"
#include "station/machinecontrol/PrinterQueue.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "station/machinecontrol/requests/MachineJob.h"

#include <winspool.h>

namespace {
using namespace mctest;

// A queue holding two jobs whose deletion can be made to fail.
class TwoJobQueue : public CPrinterQueue {
public:
    // The handle is just the address of a private member: non-null, but not a real spooler object,
    // so nothing may look inside it. The counter pairs with the one in Close to show that every
    // opened handle is closed.
    int CreateSpoolObject(const wchar_t*, CSpoolerObject*& out) override
    {
        out = reinterpret_cast<CSpoolerObject*>(&m_token);
        ++opened;
        return MCERROR_NO_ERROR;
    }
    int Close(CSpoolerObject*) override
    {
        ++closed;
        return MCERROR_NO_ERROR;
    }
    // Follows the two-call pattern of the Win32 spooler: a call without a large enough buffer
    // fails but reports the size needed, and a second call with that size gets the records.
    int EnumJobs(CSpoolerObject*, DWORD, DWORD, DWORD level, LPBYTE buffer, DWORD size, DWORD& needed,
                 DWORD& returned) override
    {
        EXPECT_EQ(1u, level);
        needed = sizeof(m_jobs);
        returned = 0;
        if (buffer == nullptr || size < sizeof(m_jobs)) return MCERROR_MEMORY;  // the size query
        JOB_INFO_1W jobs[2] = {};
        jobs[0].JobId = 7;
        // The names are string literals, so the pointers copied into the caller's buffer stay
        // valid after this call.
        jobs[0].pDocument = const_cast<LPWSTR>(L"a.prn");
        jobs[1].JobId = 8;
        jobs[1].pDocument = const_cast<LPWSTR>(L"b.prn");
        memcpy(buffer, jobs, sizeof(jobs));
        returned = 2;
        return MCERROR_NO_ERROR;
    }
    // The id is noted before the result is chosen, so `deleted` lists the attempts, including one
    // that fails. The default `failing` of 0 matches neither job, whose ids are 7 and 8.
    int SetJob(CSpoolerObject*, DWORD jobId, DWORD command) override
    {
        EXPECT_EQ(static_cast<DWORD>(JOB_CONTROL_DELETE), command);
        deleted.push_back(jobId);
        return jobId == failing ? MCERROR_ARGUMENT : MCERROR_NO_ERROR;
    }
    std::vector<DWORD> deleted;
    DWORD failing = 0;
    int opened = 0;
    int closed = 0;

private:
    int m_token = 0;
    JOB_INFO_1W m_jobs[2];
};

// Runs CMachineJob directly with two different ends: deletions go to the fake queue, while the
// reset goes through a real bidi connection to the emulated printer, where it can be seen.
class JobDelete : public Printer {
protected:
    void SetUp() override
    {
        Printer::SetUp();
        ASSERT_EQ(MCERROR_NO_ERROR, m_bidi.Initialize(s_queue->Name().c_str()));
        ASSERT_EQ(MCERROR_NO_ERROR, m_job.Initialize(s_queue->Name().c_str(), &m_bidi, &m_queue));
    }
    void TearDown() override
    {
        m_bidi.Finalize();
        Printer::TearDown();
    }
    int Delete(int32_t type, uint32_t id, const std::u16string& name)
    {
        // The zeroed name field supplies the terminator, so a name must be shorter than the field.
        MC_JobDeleteInfo info{type, id, {}};
        std::copy(name.begin(), name.end(), info.wstrJobName);
        CMCVariant in, out;
        SetRecord(in, MCTag_MC_JobDeleteInfo, info);
        return m_job.Request(MC_REQ_JB_DELETE, in, out);
    }
    bool ResetSentSince(uint32_t from)
    {
        // The length 5 is given because the bytes contain a zero, at which a plain C string would
        // end.
        for (const auto& c : CommandsSince(from))
            if (c.find(std::string("rs\x01\x00\x01", 5)) != std::string::npos) return true;
        return false;
    }
    // `m_job` is given the addresses of the two members above it; declared last, it is destroyed
    // first.
    CPrinterBidi m_bidi;
    TwoJobQueue m_queue;
    CMachineJob m_job;
};

TEST_F(JobDelete, TakesTheJobsOfItsType)
{
    uint32_t before = Commands();
    ASSERT_EQ(0, Delete(MCJobDelete_ByName, 0, u"b.prn"));
    EXPECT_EQ(std::vector<DWORD>{8}, m_queue.deleted);
    EXPECT_TRUE(ResetSentSince(before));
    m_queue.deleted.clear();
    before = Commands();
    // No job has id 9. That is not an error: nothing is deleted, the request succeeds and the
    // printer still gets its reset.
    ASSERT_EQ(0, Delete(MCJobDelete_ById, 9, u""));
    EXPECT_TRUE(m_queue.deleted.empty());
    EXPECT_TRUE(ResetSentSince(before));
    ASSERT_EQ(0, Delete(MCJobDelete_All, 0, u""));
    // The extra parentheses keep the macro from splitting its arguments at the comma in the
    // braces.
    EXPECT_EQ((std::vector<DWORD>{7, 8}), m_queue.deleted);
    EXPECT_EQ(m_queue.opened, m_queue.closed);
}

TEST_F(JobDelete, AFailedDeletionFailsTheRequest)
{
    m_queue.failing = 7;
    const uint32_t before = Commands();
    // Job 7 fails and job 8 is then deleted without trouble, yet the request still returns the
    // error of job 7.
    EXPECT_EQ(MCERROR_ARGUMENT, Delete(MCJobDelete_All, 0, u""));
    EXPECT_EQ((std::vector<DWORD>{7, 8}), m_queue.deleted);  // the other jobs are still deleted
    EXPECT_FALSE(ResetSentSince(before));
    EXPECT_EQ(m_queue.opened, m_queue.closed);
    m_queue.deleted.clear();
    EXPECT_EQ(MCERROR_ARGUMENT, Delete(MCJobDelete_ById, 7, u""));
    EXPECT_EQ(std::vector<DWORD>{7}, m_queue.deleted);
}

}  // namespace
