// The link id that joins the two queues of one printer: the standard driver's queue, which
// prints, and the edition-B (EX) driver's queue, whose jobs the print manager prints on the
// standard one. Both queues carry the same text as printer data "ZULDriverExLinkId" (REG_SZ).
#pragma once

#include <vector>

constexpr const wchar_t kZULDriverExLinkIdValue[] = L"ZULDriverExLinkId";
constexpr int kZULQueueTextChars = 512;
// Reading accepts at most this many bytes of a link id.
constexpr int kZULLinkIdMaxBytes = 1024;

// One local queue as the listing gives it; zero-filled before it is filled.
struct ZULQueueLinkInfo {
    wchar_t QueueName[kZULQueueTextChars];
    wchar_t LinkId[kZULQueueTextChars];   // empty when the queue has none or it cannot be read
    wchar_t PortName[kZULQueueTextChars];
};
static_assert(sizeof(ZULQueueLinkInfo) == 3072, "three 512-character texts");

bool ZULSetLinkID(const wchar_t* queueName, const wchar_t* linkId);
// out: 512 wide characters.
bool ZULGetLinkID(const wchar_t* queueName, wchar_t* out);
// Every local queue of that driver (exact, case-sensitive name), in ascending order of queue name
// without regard to case (equal names keep their order). The list is emptied first. False when
// the queues cannot be enumerated, also when there is no local queue at all.
bool ZULGetPrinterList(const wchar_t* driverName, std::vector<ZULQueueLinkInfo>& list);
// The queue name of the first record with exactly this link id (out: 512 wide characters); an
// empty link id finds nothing.
bool ZULFindPrinterByLinkID(const wchar_t* linkId, const std::vector<ZULQueueLinkInfo>& list, wchar_t* out);
// The same over the queues of the standard driver (definition key 1) and the EX driver (key 8).
bool ZULGetDriverPrinterByLinkID(const wchar_t* linkId, wchar_t* out);
bool ZULGetExDriverPrinterByLinkID(const wchar_t* linkId, wchar_t* out);
// Appends every EX queue whose link id no standard queue carries (an empty link id included).
bool ZULGetUnlinkedExDriverPrinterList(std::vector<ZULQueueLinkInfo>& list);
