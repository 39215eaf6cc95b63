// The printer output writer: the caller's JCOutputWriter flushed and flagged between sheets; its
// data handed to the caller's sink, written to the printer and/or spilled into numbered files
// past 64 MiB; a band-output packet stream stripped of its framing on the way to the printer,
// with the job-query control record answered from the spooler's job information.
//
// Plain C++ over WriterPlatform (the Windows form: OutputWriterWin.h). The writer session keeps
// what the caller's record has no room for, and so differs from a writer that only knows the
// caller's fields: a packet header or control record split between two sends is carried over
// (not misread as data); a query answer whose byte comes in a later send is written there; a
// short printer write is continued until every byte is written (never skipped); the spill name
// is cut at the file name's last dot; and a failed flush is latched (Failed()), so the sheet and
// the job end in failure instead of success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/gd/jobcontrol/JobControlRecords.h"

namespace kv::jobcontrol {

class WriterPlatform {
public:
    virtual ~WriterPlatform() = default;
    // WritePrinter inside the lock (WritePrinterLocked). False on failure; written may be short.
    virtual bool WritePrinter(void* lock, void* printer, const std::uint8_t* data, std::uint32_t length,
                              std::uint32_t* written) = 0;
    // The spooler's job information, level 1, inside the lock: pages printed and total pages.
    virtual bool JobPages(void* lock, void* printer, std::uint32_t jobId, std::uint32_t* printed,
                          std::uint32_t* total) = 0;
    // The first `length` bytes of a file, and writing them back at its start.
    virtual bool ReadStart(void* file, std::uint8_t* bytes, std::uint32_t length) = 0;
    virtual bool WriteStart(void* file, const std::uint8_t* bytes, std::uint32_t length) = 0;
    // Writes at the file's current position; false unless every byte was written.
    virtual bool Write(void* file, const std::uint8_t* bytes, std::uint32_t length) = 0;
    // Creates a spill file anew (read/write, not shared, temporary); null on failure.
    virtual void* CreateSpillFile(const std::u16string& path) = 0;
    virtual void CloseFile(void* file) = 0;
};

// A job's use of the caller's writer.
class JcWriterSession {
public:
    JcWriterSession(JCOutputWriter* writer, WriterPlatform* platform) : m_writer(writer), m_platform(platform) {}

    JCOutputWriter* Writer() const { return m_writer; }
    WriterPlatform* Platform() const { return m_platform; }
    // True once a flush failed: the sheet and the job end in failure.
    bool Failed() const { return m_failed; }
    void Latch() { m_failed = true; }

    // Packet-stream state carried between sends.
    std::uint8_t partial[4] = {};      // header or control-record bytes of the current item so far
    std::uint32_t partialFill = 0;
    bool skippingRun = false;          // a query without answer: its run is passed over
    std::uint64_t streamPos = 0;       // stream bytes consumed so far
    std::uint64_t patchAt = 0;         // stream position of a query answer still to write (0: none)
    std::uint8_t patchValue = 0;
    // Data bytes after which a new spill file is started (64 MiB; tests lower it).
    std::uint32_t spillLimit = kSpillLimit;

private:
    JCOutputWriter* m_writer;
    WriterPlatform* m_platform;
    bool m_failed = false;
};

// 1 when the buffer was sent completely (also when it was empty), 0 without writer, buffer or
// flag 0x1, or on failure (flag 0x1 cleared, the session latched, the unsent bytes moved to the
// buffer's start and still counted).
std::int32_t OutputWriterFlush(JcWriterSession* session);
// Flushes, then sets (set nonzero) or clears `bits`; the flags before the call (0 without writer).
std::uint32_t OutputWriterSetFlags(JcWriterSession* session, std::uint32_t bits, std::int32_t set);
// 1 on success, 0 on failure; written = input bytes consumed (in packet mode with headers and
// control records). The data may be patched in place (the query answer).
std::int32_t OutputWriterSend(JcWriterSession* session, std::uint8_t* data, std::uint32_t length,
                              std::uint32_t* written);
// WritePrinter inside the lock, continued until every byte is written.
std::int32_t WritePrinterLocked(WriterPlatform* platform, void* lock, void* printer, const std::uint8_t* data,
                                std::uint32_t length, std::uint32_t* written);
// 1 with the answer (1..255), 0 when there is none.
std::int32_t OutputWriterQueryJob(JcWriterSession* session, std::uint8_t* answer);
// The data written to the current spill file, starting a new one past 64 MiB; 0 on failure.
std::int32_t OutputWriterSpill(JcWriterSession* session, const std::uint8_t* data, std::uint32_t length,
                               std::uint32_t* written);
// The path of spill file `count` made from the caller's path: cut at the file name's last dot,
// then the decimal count and ".tmp"; empty when it does not fit into 260 characters.
std::u16string SpillFilePath(const std::u16string& first, std::uint32_t count);

}  // namespace kv::jobcontrol
