/*
 * Runs numbered get, set and range commands on printer settings held in a DEVMODE inside a
 * caller's block. QyddRun makes a command object for the id, binds a settings object over that
 * DEVMODE and then calls the operation's override, which answers with a result code. QyddOpen can
 * store a work handle in the block, so that the settings object and printer handle last from one
 * command to the next; otherwise each command builds and releases its own. Handles are looked up
 * in a locked set before use, and QyddClose ends what QyddOpen began.
 */
#include "driver/ui/api/QyddCommands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/QyddProcedures.h"
#include "driver/ui/modeldata/ModelDataLayout.h"
#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {

// Results of the command API.
constexpr std::int32_t kNone = -1;      // no such command, or an operation it does not offer
constexpr std::int32_t kInvalid = -2;   // null block or record, value outside its set, bad header
constexpr std::int32_t kNoMemory = -5;  // work block not allocated
constexpr std::int32_t kMissing = -7;   // no settings object; a looked-up entry missing
constexpr std::int32_t kCannot = -9;    // the current setting cannot be expressed

// The work block: what the commands on one block share.
struct QyddWork {
    // Built by the first command that runs on the block and reused by later ones. It works on the
    // DEVMODE inside the block, not on a copy.
    std::unique_ptr<CData> engine;
    // Kept even when the settings object could not be built, so the next command tries again with
    // the same handle. QyddClose closes it.
    PrinterHandle printer = nullptr;
};

// The work blocks this module handed out: a handle in a block that is not one of them is not used.
std::mutex g_worksLock;
// Entries go in with QyddOpen and out with QyddClose, both under g_worksLock. A lookup compares
// the number only, so stray bytes in a block are not followed as a pointer.
std::set<std::uint64_t> g_works;

// Copied bytewise because the block is a plain byte buffer; the handle takes 64 bits there
// whatever the pointer size.
std::uint64_t WorkHandleOf(const std::uint8_t* block) {
    std::uint64_t h = 0;
    std::memcpy(&h, block + QYDD_WORK, sizeof h);
    return h;
}
// The offset is signed: QyddOpen and BindEngine refuse a negative one.
std::int16_t DevModeOffsetOf(const std::uint8_t* block) {
    std::int16_t offset = 0;
    std::memcpy(&offset, block + QYDD_DEVMODE_OFFSET, sizeof offset);
    return offset;
}
// The handle slot is taken to exist only when the DEVMODE starts at or after the work header. For
// a smaller offset the bytes at QYDD_WORK are neither read nor written as a handle.
bool HasWorkSlot(const std::uint8_t* block) { return DevModeOffsetOf(block) >= static_cast<std::int16_t>(QYDD_WORK_HEADER); }

// Null for a block without a slot, for a zero handle and for a handle not in the set; the command
// then works as on a block that was not opened.
QyddWork* WorkOf(const std::uint8_t* block) {
    if (!HasWorkSlot(block)) return nullptr;
    const std::uint64_t h = WorkHandleOf(block);
    std::lock_guard<std::mutex> lock(g_worksLock);
    return h != 0 && g_works.count(h) ? reinterpret_cast<QyddWork*>(static_cast<std::uintptr_t>(h)) : nullptr;
}

// A name field read up to its first NUL, never past the field.
std::string FieldText(const std::uint8_t* block, std::size_t at, std::size_t bytes) {
    // A field filled to its last byte has no NUL and gives all `bytes` characters.
    std::size_t n = 0;
    while (n < bytes && block[at + n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(block + at), n);
}
std::u16string Wide(const std::string& ansi) {
    std::u16string wide;
    // A failed conversion gives an empty name rather than a partial one.
    if (!AnsiToWideText(ansi, wide)) wide.clear();
    return wide;
}

// A command bound to one block: the DEVMODE inside it and the settings object over it.
class CDevCommand {
public:
    // Only looks up the work block; the DEVMODE and settings object are bound in Run, so
    // construction cannot report a bad block.
    CDevCommand(IYotHost& host, std::uint8_t* block) : m_host(host), m_pBlock(block), m_pWork(WorkOf(block)) {}
    // Without a work block the command owns both the settings object and the handle. The explicit
    // reset keeps the order: members are destroyed after this body, so m_own would otherwise
    // outlive the printer handle it was built with. With a work block nothing is released here.
    virtual ~CDevCommand() {
        if (!m_pWork) {
            m_own.reset();
            if (m_hPrinter) m_host.ClosePrinterHandle(m_hPrinter);
        }
    }
    CDevCommand(const CDevCommand&) = delete;
    CDevCommand& operator=(const CDevCommand&) = delete;

    // Binding comes first because the overrides use E() and D() unchecked. An operation other than
    // Get or Set ends in DoGetRange.
    std::int32_t Run(QyddOperation op, std::intptr_t arg) {
        const std::int32_t rc = BindEngine();
        if (rc != 0) return rc;
        switch (op) {
        case QyddOperation::Get: return DoGet(arg);
        case QyddOperation::Set: return DoSet(arg);
        default: return DoGetRange(arg);
        }
    }

protected:
    // The three defaults answer -1, so a derived class overrides just the operations it offers.
    virtual std::int32_t DoSet(std::intptr_t) { return kNone; }
    virtual std::int32_t DoGet(std::intptr_t) { return kNone; }
    virtual std::int32_t DoGetRange(std::intptr_t) { return kNone; }

    // E() and D() may be used only after BindEngine has returned 0; before that their pointers are
    // null.
    CData& E() { return *m_pData; }
    DriverDevMode& D() { return *m_pDevMode; }
    // A Set passes its value in the argument itself. The low 16 bits count, as a signed number:
    // 0xFFFF is -1 and 0x10002 is 2.
    static std::int16_t Value16(std::intptr_t arg) { return static_cast<std::int16_t>(arg & 0xFFFF); }
    // Here the argument is the address of the caller's 16-bit result. It is written bytewise, so
    // it needs no alignment.
    static std::int32_t Out16(std::intptr_t arg, std::int32_t v) {
        if (!arg) return kInvalid;
        const auto w = static_cast<std::int16_t>(v);
        std::memcpy(reinterpret_cast<void*>(arg), &w, sizeof w);
        return 0;
    }
    static std::int32_t Out32(std::intptr_t arg, std::int32_t v) {
        if (!arg) return kInvalid;
        std::memcpy(reinterpret_cast<void*>(arg), &v, sizeof v);
        return 0;
    }
    // A list into the caller's QYDD_LIST: the count and item size, the items when it has a buffer.
    template <class T>
    static std::int32_t OutList(std::intptr_t arg, const std::vector<T>& items) {
        if (!arg) return kInvalid;
        QYDD_LIST list;
        // The record is read before it is written because pItems and nCount are inputs: the buffer
        // and its room.
        std::memcpy(&list, reinterpret_cast<const void*>(arg), sizeof list);
        list.nItemSize = static_cast<std::int16_t>(sizeof(T));
        // The count field has 16 bits, so a longer list is reported as 32767.
        const auto count = static_cast<std::int16_t>(items.size() > 0x7FFF ? 0x7FFF : items.size());
        if (list.pItems) {
            // The caller's buffer holds the count it gives (the one it was told); never more.
            const std::int16_t room = list.nCount < 0 ? 0 : list.nCount < count ? list.nCount : count;
            if (room > 0) std::memcpy(list.pItems, items.data(), sizeof(T) * static_cast<std::size_t>(room));
        }
        // The full count goes back even when fewer items were copied. With 5 items and room for 3,
        // three are copied and nCount becomes 5; with a null pItems the call just asks for the
        // size.
        list.nCount = count;
        std::memcpy(reinterpret_cast<void*>(arg), &list, sizeof list);
        return 0;
    }

private:
    // The settings object: the work block's, else one built over the block's DEVMODE.
    std::int32_t BindEngine() {
        const std::int16_t offset = DevModeOffsetOf(m_pBlock);
        if (offset < 0) return kInvalid;
        auto* dm = reinterpret_cast<DriverDevMode*>(m_pBlock + offset);
        // Checked before a field is read through the pointer, since the offset comes from the
        // caller's block and may be odd.
        if (reinterpret_cast<std::uintptr_t>(dm) % alignof(DriverDevMode) != 0) return kInvalid;
        // Both sizes must match exactly, because the private part behind the public DEVMODE is
        // read and written with this one layout.
        if (dm->dmSize != kDmPublicSize || dm->dmDriverExtra != kDmDriverExtra) return kInvalid;
        m_pDevMode = dm;
        // A kept settings object still points at the DEVMODE it was built over. A block copied
        // elsewhere carries the same handle but another address, and would otherwise change the
        // settings of the first block.
        if (m_pWork && m_pWork->engine) {
            if (m_pWork->engine->GetDevModeBlock() != dm) return kInvalid;  // the block moved or changed its offset
            m_pData = m_pWork->engine.get();
            return 0;
        }
        const std::u16string printer = Wide(FieldText(m_pBlock, QYDD_PRINTER, QYDD_PRINTER_BYTES));
        const std::u16string driver = Wide(FieldText(m_pBlock, QYDD_DRIVER, QYDD_DRIVER_BYTES));
        m_hPrinter = m_pWork && m_pWork->printer ? m_pWork->printer : m_host.OpenPrinterByName(printer);
        // Stored before the settings object is built, so that a failure below still leaves the
        // handle for QyddClose.
        if (m_pWork) m_pWork->printer = m_hPrinter;
        std::unique_ptr<CData> engine;
        try {
            engine = CreateCData(m_host.Model(), m_host.Engine(), dm, m_hPrinter, printer.c_str(), driver.c_str(), 1);
        } catch (const std::bad_alloc&) {
            // Out of memory ends as kMissing through the test below. Other exceptions pass up to
            // QyddRun, and unwinding destroys the command, which closes a handle of its own.
            engine.reset();
        }
        // A settings object that could not be initialised (no such printer) does no work.
        if (!engine || !engine->IsInitialized()) return kMissing;
        // The plain pointer is taken before ownership moves; moving the unique_ptr leaves the
        // object where it is.
        m_pData = engine.get();
        if (m_pWork) m_pWork->engine = std::move(engine);
        else m_own = std::move(engine);
        if (m_pWork) m_hPrinter = nullptr;  // the work block closes it
        return 0;
    }

    IYotHost& m_host;
    std::uint8_t* m_pBlock;
    QyddWork* m_pWork;
    // Borrowed: the owner is the work block or m_own.
    CData* m_pData = nullptr;
    DriverDevMode* m_pDevMode = nullptr;
    // The destructor closes it only when there is no work block.
    PrinterHandle m_hPrinter = nullptr;
    // Set only when the block has no work block to keep the settings object.
    std::unique_ptr<CData> m_own;
};

// 10: copies.
class CCmCopy : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        const std::int16_t n = Value16(arg);
        // Tested after the cut to 16 bits: 40000 arrives as -25536 and fails the lower bound,
        // 10000 fails the upper one.
        if (n < 1 || n > 9999) return kInvalid;
        E().SetCopies(n);
        return 0;
    }
    std::int32_t DoGet(std::intptr_t arg) override { return Out16(arg, D().dmCopies); }
    std::int32_t DoGetRange(std::intptr_t arg) override { return Out16(arg, 9999); }
};

// 20: orientation.
class CCmOrien : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        const std::int16_t n = Value16(arg);
        // The DEVMODE values: 1 is portrait, 2 is landscape. There is no range override, so that
        // operation answers -1.
        if (n != 1 && n != 2) return kInvalid;
        E().SetOrientation(n);
        return 0;
    }
    std::int32_t DoGet(std::intptr_t arg) override { return Out16(arg, D().dmOrientation); }
};

// 40: paper source.
class CCmSrc : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        const std::vector<std::uint16_t> ids = Sources();
        // Compared unsigned, like the list, so an id above 32767 still matches.
        const auto id = static_cast<std::uint16_t>(Value16(arg));
        bool listed = false;
        for (std::uint16_t s : ids) listed = listed || s == id;
        // Only a source the model lists reaches the change of source.
        if (!listed) return kInvalid;
        return qydd::ChangeSource(E(), id);
    }
    std::int32_t DoGet(std::intptr_t arg) override { return Out16(arg, D().dmDefaultSource); }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        const std::vector<std::uint16_t> ids = Sources();
        if (ids.empty()) return kMissing;
        return OutList(arg, ids);
    }

private:
    std::vector<std::uint16_t> Sources() {
        // Two passes: the first takes the count without a buffer, the second fills the list. If
        // the counts differ the list is emptied, and then Set refuses the id and the range answers
        // kMissing.
        const std::uint32_t n = E().dwGet_Bins(nullptr, 1);
        std::vector<std::uint16_t> ids(n);
        if (n && E().dwGet_Bins(ids.data(), 1) != n) ids.clear();
        return ids;
    }
};

// 50: colour in its DEVMODE form.
class CCmColor : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoGet(std::intptr_t arg) override { return Out16(arg, D().dmColor); }
    // The range is a single number, the highest DEVMODE colour value: 1 is monochrome, 2 is
    // colour.
    std::int32_t DoGetRange(std::intptr_t arg) override { return Out16(arg, 2); }
};

// 60: media type.
class CCmMedia : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    // The DEVMODE holds the media type in 32 bits; the low 16 are handed out.
    std::int32_t DoGet(std::intptr_t arg) override { return Out16(arg, static_cast<std::int32_t>(D().dmMediaType)); }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        // The model's media types whose source mask holds the current source.
        std::vector<std::uint16_t> ids;
        const int s = D().wSourceIndex;
        // An index outside 0 to 15 gives an empty list with result 0. The limit also keeps the
        // shift below within 32 bits, at most 30.
        if (s < 0 || s >= 16) return OutList(arg, ids);
        // The mask is spaced two bits per source and the lower bit of the pair is tested: source 3
        // gives 1 << 6, which is 0x40.
        const std::uint32_t bit = 1u << (2 * s);
        for (std::uint16_t i = 0; i < E().MediaListCount(); ++i) {
            std::uint32_t id = 0;
            if (E().TestMediaAvailability(i, bit) && E().GetMediaNumber(i, &id)) ids.push_back(static_cast<std::uint16_t>(id));
        }
        return OutList(arg, ids);
    }
};

// 236: colour in the API's form (1 black, 2 colour, 256 the second colour mode).
class CCmColEx : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoGet(std::intptr_t arg) override {
        switch (D().wColorMode) {
        case 0: return Out32(arg, 1);
        case 1: return Out32(arg, 2);
        case 2: return Out32(arg, 256);
        // A null argument is reported as such first, as the other cases do through Out32.
        default: return arg ? kCannot : kInvalid;
        }
    }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        std::uint32_t any = 0, count = 0;
        // When the count cannot be had no entry is visited, and the caller gets an empty list with
        // result 0.
        if (E().GetMediaCount(&count))
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t modes = 0;
                if (E().GetEntryColorModes(static_cast<std::uint16_t>(i), &modes)) any |= modes;
            }
        std::vector<std::int32_t> colours;
        // The modes of all media entries are joined, whatever medium is current. A union of 0xB
        // gives 1, 2 and 256; if the model has capability 0x800, black drops out and 2 and 256
        // remain.
        if ((any & 1) && !E().TestModelCapsB(0x800)) colours.push_back(1);
        if (any & 2) colours.push_back(2);
        if (any & 8) colours.push_back(256);
        return OutList(arg, colours);
    }
};

// 201: colour-control mode.
class CCmIntnt : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        const std::vector<std::uint16_t> modes = Modes();
        const std::int16_t n = Value16(arg);
        // The sign is tested before the cast, so a negative value cannot match a list entry as a
        // large unsigned one.
        if (n < 0 || std::find(modes.begin(), modes.end(), static_cast<std::uint16_t>(n)) == modes.end()) return kInvalid;
        // Mode 3 is the one mode that is also recorded in wColorManagement; each other mode sets
        // that word back to 0.
        if (n == 3) {
            D().wColorManagement = 4;  // no colour adjustment
            D().wColorControlMode = 3;
        } else {
            D().wColorManagement = 0;
            D().wColorControlMode = static_cast<std::uint16_t>(n);
            // The modes 6, 8 and 9 start with all manual colour adjustments at zero; the others
            // keep what is there.
            if (n == 6 || n == 8 || n == 9) std::fill(std::begin(D().sColorAdjust), std::end(D().sColorAdjust), std::int16_t{0});
        }
        E().SetQualityMode(0);
        D().wFavoriteState = 5;
        return 0;
    }
    std::int32_t DoGet(std::intptr_t arg) override { return Out16(arg, D().wColorControlMode); }
    std::int32_t DoGetRange(std::intptr_t arg) override { return OutList(arg, Modes()); }

private:
    // The modes the current media-mode record offers in colour: the bits of its colour-control
    // mask (bit 0 only while bit 32 of dwModeFlags436 is clear), and 3 with any of the bits 0x3C
    // of its word at 78.
    std::vector<std::uint16_t> Modes() {
        std::vector<std::uint16_t> modes;
        const int m = D().wColorManagement;
        // Modes are listed only in colour and while wColorManagement is 0, 2 or 6. After mode 3
        // has set it to 4 the list is empty, and DoSet accepts nothing from it.
        if ((m != 0 && m != 2 && m != 6) || D().wColorMode != 1) return modes;
        const std::uint16_t record = E().GetCurrentMediaIndex();
        int mask = 0;
        unsigned int word78 = 0;
        if (!E().GetQualitySub1C_M1(record, &mask)) return modes;
        for (std::uint16_t i = 0; i < 16; ++i) {
            // Each set bit is a mode number. A mask of 0xB gives 0, 1 and 3; with bit 32 of
            // dwModeFlags436 set it gives 1 and 3.
            if (!(static_cast<unsigned>(mask) & (1u << i))) continue;
            if (i == 0 && (D().dwModeFlags436 & 32)) continue;
            modes.push_back(i);
        }
        // The search avoids listing mode 3 twice. It is added at the end, so the list need not be
        // sorted: a mask of 0x22 with 4 in word78 gives 1, 5, 3.
        if (E().GetQualitySub16_M1(record, &word78) && (word78 & 0x3C) &&
            std::find(modes.begin(), modes.end(), 3) == modes.end())
            modes.push_back(3);
        return modes;
    }
};

// 212: bidirectional printing (bit 4 of dwQualityFlags), unless the source's second capability
// word has 0x200.
class CCmBiD : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        std::int16_t offered = 0;
        // Asks its own range through a local, as a caller would. An error there counts as not
        // offered, and Set answers kInvalid for both.
        if (DoGetRange(reinterpret_cast<std::intptr_t>(&offered)) != 0 || offered == 0) return kInvalid;
        const std::int16_t n = Value16(arg);
        if ((n != 0 && n != 1) || !Available()) return kInvalid;
        // The flag is the mask value 4; the other quality flags are kept.
        if (n == 1) D().dwQualityFlags |= 4u;
        else D().dwQualityFlags &= ~4u;
        // With this word at 0, CCmAuto::DoGet reports automatic mode as off.
        D().wModeWord330 = 0;
        return 0;
    }
    std::int32_t DoGet(std::intptr_t arg) override {
        // Without support in the current source the answer is 0, even when the flag is still set
        // in the DEVMODE.
        return Out16(arg, Available() && (D().dwQualityFlags & 4u) ? 1 : 0);
    }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        // A source without support is a valid answer of 0, not an error, and it is given before
        // the colour mode is looked at.
        if (!Available()) return Out16(arg, 0);
        if (D().wColorMode > 2) return kCannot;
        // The option word of the current media-mode record for the colour setting.
        CData::MediaColorOptions o{};
        if (!E().GetMediaColorOptions(&o)) return kMissing;
        // The words 0 and 3 mean it can be switched; any other value answers 0, which makes DoSet
        // refuse.
        return Out16(arg, o.word[0] == 0 || o.word[0] == 3 ? 1 : 0);
    }

private:
    bool Available() {
        const int s = D().wSourceIndex;
        // The index is checked first, since the capability lookup takes it unsigned and -1 would
        // become 65535.
        return s >= 0 && s < E().SourceCount() && !E().TestSourceCaps2(static_cast<std::uint16_t>(s), 0x200);
    }
};

// 218: automatic photo correction, while the mode word at 348 is above 1; it can only be switched
// off.
class CCmATolv : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        if (!Available()) return kInvalid;
        std::int16_t offered = 0;
        if (DoGetRange(reinterpret_cast<std::intptr_t>(&offered)) != 0 || offered == 0) return kInvalid;
        // Reached only when the correction is offered; even then any value but 0 is refused.
        if (Value16(arg) != 0) return kInvalid;
        // Once wColorManagement is 0, DoGet reads this bit, so clearing the management word alone
        // would still report the correction as on.
        D().wModeFlags370 = static_cast<std::uint16_t>(D().wModeFlags370 & ~0x2u);
        E().SetQualityMode(0);
        D().wColorManagement = 0;
        E().ApplyDefaultColorMode();
        D().wFavoriteState = 5;
        return 0;
    }
    std::int32_t DoGet(std::intptr_t arg) override {
        if (!Available() || D().wColorMode != 1) return Out16(arg, 0);
        const int m = D().wColorManagement;
        // Management 2 or 6 means on by itself; with 0 the bit 0x2 decides. Any other management
        // value reads as off.
        return Out16(arg, m == 2 || m == 6 || (m == 0 && (D().wModeFlags370 & 0x2)) ? 1 : 0);
    }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        if (!Available() || D().wColorMode != 1) return Out16(arg, 0);
        const int m = D().wColorManagement;
        // Tells whether the correction applies, not whether it is on: management 0 with the bit
        // clear gives 1 here and 0 from DoGet.
        return Out16(arg, m == 0 || m == 2 || m == 6 ? 1 : 0);
    }

private:
    bool Available() { return D().wModeWord348 > 1; }
};

// 203 (and 30 in 16-bit form): paper size, through the paper selection; the paper area and the
// papers of the current source with its user-defined limits.
class CCmPapEx : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_PAPERSIZEEX r;
        // Worked on in a local copy, so the caller's address needs no alignment.
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        // The version and size the caller filled in must match exactly before another field is
        // used.
        if (r.dwVersion != 1 || r.dwSize != 20) return kInvalid;
        return qydd::SelectPaper(E(), r.nPaper, r.nWidth, r.nLength);
    }
    std::int32_t DoGet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_PAPERINFOEX r;
        // Read first although it is a result record: the caller states the version and size in it.
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        if (r.dwVersion != 1 || r.dwSize != 36) return kInvalid;
        const qydd::PaperArea a = OrientedArea();
        r.nPaperWidth = a.paperWidth;
        r.nPaperLength = a.paperLength;
        r.nPrintWidth = a.printableWidth;
        r.nPrintLength = a.printableLength;
        r.nLeft = a.left;
        r.nTop = a.top;
        r.nPaper = static_cast<std::uint16_t>(D().dmPaperSize);
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return 0;
    }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_PAPERRANGEEX r;
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        if (r.dwVersion != 1 || r.dwSize != 40) return kInvalid;
        std::vector<std::uint16_t> codes;
        std::int32_t lo[2] = {}, hi[2] = {};
        const std::int32_t rc = Range(codes, lo, hi);
        // On failure the caller's record stays as it was.
        if (rc != 0) return rc;
        r.nMaxWidth = hi[0];
        r.nMaxLength = hi[1];
        r.nMinWidth = lo[0];
        r.nMinLength = lo[1];
        // CopyCodes needs the caller's nCount as the room, so the count may be overwritten only
        // after this call.
        r.pPapers = CopyCodes(r.pPapers, r.nCount, codes);
        // The full number, even if fewer codes fitted; the caller can see from it that its buffer
        // was too small.
        r.nCount = static_cast<std::int32_t>(codes.size());
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return 0;
    }

protected:
    // The area turned to the current orientation.
    qydd::PaperArea OrientedArea() {
        qydd::PaperArea a{};
        qydd::GetPaperArea(E(), a);
        // Any orientation but 1 is turned: a paper of 2100 by 2970 is reported as 2970 by 2100,
        // and the left and top margins change places.
        if (D().dmOrientation != 1) {
            std::swap(a.paperWidth, a.paperLength);
            std::swap(a.printableWidth, a.printableLength);
            std::swap(a.left, a.top);
        }
        return a;
    }
    // The codes of the papers the current source offers and its user-defined limits (0.1 mm).
    std::int32_t Range(std::vector<std::uint16_t>& codes, std::int32_t lo[2], std::int32_t hi[2]) {
        const int s = D().wSourceIndex;
        // The index must fit the two-bits-per-source mask, and the DEVMODE's source id must be one
        // the model knows.
        if (s < 0 || s >= 16 || E().FindSourceById(D().dmDefaultSource) < 0) return kMissing;
        for (std::uint16_t i = 0; i < E().PaperCount(); ++i) {
            std::int32_t code = 0;
            // Papers are walked by index, but what the caller gets are their DEVMODE codes.
            if (E().IsPaperUsable(i, 1u << (2 * s)) && E().GetPaperId(i, &code)) codes.push_back(static_cast<std::uint16_t>(code));
        }
        if (codes.empty()) return kMissing;
        if (!E().GetUserPaperLimits(lo, hi)) return kMissing;
        return 0;
    }
    // The codes into the caller's buffer (it holds the count it gives; never more).
    static std::uint64_t CopyCodes(std::uint64_t buffer, std::int32_t room, const std::vector<std::uint16_t>& codes) {
        if (buffer && room > 0) {
            // With room for 10 and 25 codes, the first 10 are copied. The address itself is
            // returned unchanged for the record.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(room), codes.size());
            std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(buffer)), codes.data(), n * sizeof(std::uint16_t));
        }
        return buffer;
    }
};

// The 16-bit form of CCmPapEx. It shares the area, range and copy helpers but has its own records,
// which carry no version or size to check. Values that do not fit 16 bits are answered with
// kCannot.
class CCmPapsz : public CCmPapEx {
public:
    using CCmPapEx::CCmPapEx;
    std::int32_t DoSet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_PAPERSIZE r;
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        if (r.nWidth < 0 || r.nLength < 0) return kInvalid;
        return qydd::SelectPaper(E(), r.wPaper, r.nWidth, r.nLength);
    }
    std::int32_t DoGet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_PAPERINFO r{};
        const qydd::PaperArea a = OrientedArea();
        const std::int32_t six[6] = {a.paperWidth, a.paperLength, a.printableWidth, a.printableLength, a.left, a.top};
        // The six values stand or fall together: a single length of 40000 turns all of them to -1
        // and the paper to 0. The record is still written, along with kCannot.
        const bool fits = std::all_of(std::begin(six), std::end(six), [](std::int32_t v) { return v >= 0 && v <= 32767; });
        std::int16_t* out[6] = {&r.nPaperWidth, &r.nPaperLength, &r.nPrintWidth, &r.nPrintLength, &r.nLeft, &r.nTop};
        for (int i = 0; i < 6; ++i) *out[i] = fits ? static_cast<std::int16_t>(six[i]) : std::int16_t{-1};
        r.wPaper = fits ? static_cast<std::uint16_t>(D().dmPaperSize) : 0;
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return fits ? 0 : kCannot;
    }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_PAPERRANGE r;
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        std::vector<std::uint16_t> codes;
        std::int32_t lo[2] = {}, hi[2] = {};
        const std::int32_t rc = Range(codes, lo, hi);
        if (rc != 0) return rc;
        std::int32_t result = 0;
        // Only the minimums decide whether the limits can be expressed. A maximum that is too
        // large is cut instead, so 50000 becomes 32767.
        if (lo[0] > 32767 || lo[1] > 32767 || lo[0] < 0 || lo[1] < 0) {
            r.nMaxWidth = r.nMaxLength = r.nMinWidth = r.nMinLength = -1;
            result = kCannot;
        } else {
            r.nMaxWidth = static_cast<std::int16_t>(std::min(hi[0], 32767));
            r.nMaxLength = static_cast<std::int16_t>(std::min(hi[1], 32767));
            r.nMinWidth = static_cast<std::int16_t>(lo[0]);
            r.nMinLength = static_cast<std::int16_t>(lo[1]);
        }
        // The papers are delivered even when the limits could not be expressed. As in CCmPapEx,
        // the copy must come before nCount is replaced.
        r.pPapers = CopyCodes(r.pPapers, r.nCount, codes);
        r.nCount = static_cast<std::int16_t>(std::min<std::size_t>(codes.size(), 0x7FFF));
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return result;
    }
};

// 70: automatic mode selection.
class CCmAuto : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoSet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_AUTOMODE r;
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        // Mode 0 only leaves automatic selection; the level, media and colour of the record are
        // not used then.
        if (r.nMode == 0) {
            E().SetQualityMode(0);
            D().wFavoriteState = 5;
            return 0;
        }
        if (r.nMode != 1) return kInvalid;
        return qydd::AutoSelect(E(), r.nLevel, static_cast<std::uint16_t>(r.nMedia), r.nColor);
    }
    std::int32_t DoGet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_AUTOMODE r{};
        // These values answer a caller while automatic mode is off: level 1 with the current media
        // and colour.
        r.nLevel = 1;
        r.nMedia = static_cast<std::int16_t>(D().dmMediaType);
        r.nColor = static_cast<std::int16_t>(qydd::ApiColor(D()));
        // Automatic mode counts as on only when both words are set; clearing either one switches
        // it off for this answer.
        if (D().wQualityMode != 0 && D().wModeWord330 != 0) {
            r.nMode = 1;
            // The quality levels that exist for this media and colour.
            int count = 0;
            // Called for `count`, which becomes the end of the searches below; the level it
            // returns is not needed here.
            qydd::HighestLevel(E(), count);
            qydd::ModeSearch s;
            s.flags = qydd::ModeSearch::kPlain;
            s.end = count;
            s.color = r.nColor;
            s.mediaId = D().dmMediaType;
            int levels = 0;
            for (int level = 1; level <= 3; ++level) {
                s.flags = qydd::ModeSearch::kPlain | qydd::ModeSearch::kQualityWord;
                s.level = level;
                if (qydd::FindModeEntry(E(), s)) ++levels;
            }
            const int word = D().wModeWord330;
            // The meaning of the word depends on how many levels exist. With one level the answer
            // is 1 whatever the word says. With two or three, word 1 gives level 2, word 2 gives
            // level 1, and any other word gives 0.
            r.nLevel = static_cast<std::int16_t>(levels == 0 ? 0 : levels == 1 ? 1 : word == 1 ? 2 : word == 2 ? 1 : 0);
        }
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return 0;
    }
    std::int32_t DoGetRange(std::intptr_t arg) override {
        int count = 0;
        // The range is the highest level alone; the count is just an output the call requires.
        return Out16(arg, qydd::HighestLevel(E(), count));
    }
};

// 223: ink information.
class CCmInkIF : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoGet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        // Nothing is read from the caller's record: version and size are written here, not
        // checked. nInkSet starts at 0 and keeps that if a step below fails, while the command
        // still returns 0.
        QYDD_INKINFO r{};
        r.dwVersion = 1;
        r.dwSize = 24;
        r.dwMediaType = static_cast<std::int32_t>(D().dmMediaType);
        r.nModeWord = D().wModeWord348;
        // Word 0 of the ink record (the 40-byte records after the model header) that the header's
        // word at 120 names; 0 when it names none.
        std::uint32_t index = 0;
        std::vector<std::uint8_t> file;
        // The tests run left to right: the file must be long enough to hold the offset before the
        // offset is loaded from it.
        if (E().GetModelWord78(&index) && E().ReadModelDataFile(file) && file.size() >= modeldata::file_header::kDatOffset + 4) {
            const std::size_t dat = modeldata::LoadU32(&file[modeldata::file_header::kDatOffset]);
            // The offset is compared with the size first, because the unsigned subtraction would
            // wrap for an offset beyond the end.
            if (dat <= file.size() && file.size() - dat >= modeldata::kDatHeaderSize) {
                const std::size_t count = modeldata::LoadU16(&file[dat + modeldata::dat_header::kVariantCount]);
                const std::size_t at = dat + modeldata::kDatHeaderSize + std::size_t(index) * modeldata::kDeviceVariantSize;
                // The index must be within the count the header gives, and the two bytes must lie
                // within the file.
                if (index < count && at + 2 <= file.size()) r.nInkSet = modeldata::LoadU16(&file[at]);
            }
        }
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return 0;
    }
};

// 230: the rendering area.
class CCmRend : public CDevCommand {
public:
    using CDevCommand::CDevCommand;
    std::int32_t DoGet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_AREA r;
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        if (r.dwVersion != 1 || r.dwSize != 48) return kInvalid;
        std::int32_t v[8];
        const std::int32_t rc = qydd::GetRenderingArea(E(), v);
        r.nLeft = v[0];
        r.nTop = v[1];
        r.nWidth = v[2];
        r.nLength = v[3];
        r.ptArea[0] = v[4];
        r.ptArea[1] = v[5];
        r.nResolutionX = v[6];
        r.nResolutionY = v[7];
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return rc;
    }
};

// 213 (ANSI) and 1024 (wide): texts of the driver by kind.
class CCmStrng : public CDevCommand {
public:
    CCmStrng(IYotHost& host, std::uint8_t* block, bool wide) : CDevCommand(host, block), m_host(host), m_bWide(wide) {}
    std::int32_t DoGet(std::intptr_t arg) override {
        if (!arg) return kInvalid;
        QYDD_STRING r;
        std::memcpy(&r, reinterpret_cast<const void*>(arg), sizeof r);
        // The wide form accepts a larger record, but no more than sizeof r is read or written. The
        // ANSI form does not check these fields and fills them in instead.
        if (m_bWide && (r.dwVersion != 1 || r.dwSize < 32)) return kInvalid;
        if (!m_bWide) {
            r.dwVersion = 1;
            r.dwSize = 32;
        }
        Text text;
        std::int32_t chars = 0;
        const std::int32_t rc = Build(r.nKind, r.nId, r.cbText, text, chars);
        // A missing text goes on, so the caller still learns the size and gets a zeroed buffer.
        // Other errors return with the record untouched.
        if (rc != 0 && rc != kMissing) return rc;
        // A size in bytes: 128 characters are 256 bytes in the wide form and 128 in the ANSI form.
        r.cbText = m_bWide ? chars * 2 : chars;
        const bool fill = r.pText != 0;
        if (fill && r.cbText > 0) {
            auto* buffer = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(r.pText));
            std::memset(buffer, 0, static_cast<std::size_t>(r.cbText));
            if (rc == 0) {
                if (m_bWide) {
                    // The buffer was zeroed and at most chars - 1 units are copied, so the text
                    // ends in a NUL: 127 units of a 128-character field.
                    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(chars - 1));
                    std::memcpy(buffer, text.data(), n * sizeof(char16_t));
                } else {
                    std::string ansi;
                    if (!WideToAnsiText(text, ansi)) ansi.clear();
                    // A bounded copy that never splits the text past the buffer.
                    const std::size_t n = std::min<std::size_t>(ansi.size(), static_cast<std::size_t>(chars - 1));
                    std::memcpy(buffer, ansi.data(), n);
                }
            }
        }
        std::memcpy(reinterpret_cast<void*>(arg), &r, sizeof r);
        return rc;
    }

private:
    // The text of a kind and its size in characters.
    std::int32_t Build(std::int32_t kind, std::int32_t id, std::int32_t callerBytes, Text& text, std::int32_t& chars) {
        // An id of 0 means the current setting for the kinds 1, 2, 3 and 10. Each kind served here
        // except 10 sets chars before it can fail, so DoGet can report a size with kMissing.
        switch (kind) {
        case 1: {
            chars = 128;
            const int code = id != 0 ? id : D().dmPaperSize;
            // The model's papers are searched before the user's, so a model paper wins when both
            // have the code.
            const int model = E().FindModelPaperByCode(code);
            if (model >= 0) {
                std::int32_t stringId = -1;
                E().GetPaperAltNameId(static_cast<std::uint16_t>(model), &stringId);
                // When the lookup leaves -1, the paper has no name id of its own and its code
                // serves as the string id.
                return LoadText(static_cast<std::uint32_t>(stringId == -1 ? code : stringId), text);
            }
            std::uint32_t users = 0;
            E().GetUserPaperCount(&users);
            for (std::uint32_t i = 0; i < users; ++i) {
                std::int32_t userCode = 0;
                if (!E().GetUserPaperCode(static_cast<std::uint16_t>(i), &userCode) || userCode != code) continue;
                // Room for 128 characters and the NUL.
                char16_t name[129] = {};
                if (!E().GetUserPaperName(static_cast<std::uint16_t>(i), name, 129)) return kNone;
                text = name;
                return 0;
            }
            // Neither knows the code: the first model paper's name.
            std::int32_t stringId = -1, first = 0;
            if (E().PaperCount() == 0) return kMissing;
            E().GetPaperId(0, &first);
            E().GetPaperAltNameId(0, &stringId);
            return LoadText(static_cast<std::uint32_t>(stringId == -1 ? first : stringId), text);
        }
        case 2: {
            chars = 128;
            const int s = E().FindSourceById(id != 0 ? id : D().dmDefaultSource);
            std::int32_t n = 0;
            if (s < 0 || !E().GetSourceNameNumber(static_cast<std::uint16_t>(s), &n)) return kInvalid;
            // Source names start at string 1530: name number 4 is string 1534.
            return LoadText(1530u + static_cast<std::uint32_t>(n), text);
        }
        case 3: {
            chars = 128;
            const std::uint32_t media = id != 0 ? static_cast<std::uint32_t>(id) : D().dmMediaType;
            const std::uint16_t i = E().FindMediaListIndex(media);
            std::int32_t n = 0;
            // An unknown medium falls back to name number 0, string 1100, whereas an unknown
            // source above is an error.
            if (i == 0xFFFF || !E().GetMediaNameNumber(i, &n)) n = 0;
            return LoadText(1100u + static_cast<std::uint32_t>(n), text);
        }
        case 4:
            chars = 260;
            return E().GetModulePathByKey(7, text) ? 0 : kMissing;
        case 5:
            chars = 260;
            return E().GetTempFolder(text) ? 0 : kMissing;
        case 7:
            chars = 128;
            // No string is asked for: an empty text with result 0.
            if (id == 0) return 0;
            return LoadText(static_cast<std::uint32_t>(id), text);
        case 10: {
            const std::uint32_t media = id != 0 ? static_cast<std::uint32_t>(id) : D().dmMediaType;
            if (E().FindMediaListIndex(media) == 0xFFFF) return kInvalid;
            std::uint32_t size = 0;
            // The first call passes no buffer and asks for the size; the second fetches the text.
            if (!E().GetOutputProfileForMedia(media, nullptr, &size) || size == 0) return kMissing;
            chars = static_cast<std::int32_t>(size);
            // A caller that gives no room gets the size alone, and the text is not fetched.
            if (callerBytes <= 0) return 0;
            // One zero element more than the size, so the assignment to text below finds a NUL.
            std::vector<char16_t> buffer(size + 1, 0);
            if (!E().GetOutputProfileForMedia(media, buffer.data(), &size)) return kMissing;
            text = buffer.data();
            return 0;
        }
        case 13:
        case 14:
            chars = 260;
            // An empty path counts as missing too. The comma expression clears what the call may
            // have left in text and yields kMissing.
            return E().GetModulePathByKey(kind == 13 ? 56 : 43, text) && !text.empty() ? 0 : (text.clear(), kMissing);
        default:
            return kInvalid;
        }
    }
    // A string of the UI resource module; -7 when no module can be bound, an empty text when it
    // lacks the string.
    std::int32_t LoadText(std::uint32_t id, Text& text) {
        text.clear();
        Text module;
        if (!E().GetUIResModulePath(module) || module.empty()) return kMissing;
        if (!m_host.Model().LoadResourceString(module, id, text)) text.clear();
        // Cut to the 128 characters that the kinds using this function report as their size.
        if (text.size() > 128) text.resize(128);
        return 0;
    }
    // The base class keeps its reference private, so LoadText needs one here.
    IYotHost& m_host;
    const bool m_bWide;
};

// The commands that exist and their levels; those this module serves are made by the factory.
struct CommandInfo {
    std::int32_t id, level;
};
// QyddGetCmdLevel answers from this table and MakeCommand from its switch, so a new command
// belongs in both. With a row alone it has a level but answers -1 to each operation; with a case
// alone it runs but has no level.
constexpr CommandInfo kCommands[] = {{10, 2},  {20, 1},  {30, 2},  {40, 2},  {50, 2},  {60, 2},  {70, 2},  {201, 3},
                                     {203, 2}, {212, 2}, {213, 2}, {218, 3}, {223, 3}, {230, 3}, {236, 3}, {1024, 3}};

std::unique_ptr<CDevCommand> MakeCommand(IYotHost& host, std::uint8_t* block, std::int32_t id) {
    switch (id) {
    case 10: return std::make_unique<CCmCopy>(host, block);
    case 20: return std::make_unique<CCmOrien>(host, block);
    case 30: return std::make_unique<CCmPapsz>(host, block);
    case 40: return std::make_unique<CCmSrc>(host, block);
    case 70: return std::make_unique<CCmAuto>(host, block);
    case 203: return std::make_unique<CCmPapEx>(host, block);
    case 223: return std::make_unique<CCmInkIF>(host, block);
    case 230: return std::make_unique<CCmRend>(host, block);
    case 213: return std::make_unique<CCmStrng>(host, block, false);
    case 1024: return std::make_unique<CCmStrng>(host, block, true);
    case 50: return std::make_unique<CCmColor>(host, block);
    case 60: return std::make_unique<CCmMedia>(host, block);
    case 201: return std::make_unique<CCmIntnt>(host, block);
    case 212: return std::make_unique<CCmBiD>(host, block);
    case 218: return std::make_unique<CCmATolv>(host, block);
    case 236: return std::make_unique<CCmColEx>(host, block);
    default:
        // A command of the table this module does not serve: every operation answers -1.
        for (const CommandInfo& c : kCommands)
            if (c.id == id) return std::make_unique<CDevCommand>(host, block);
        // An id in neither place gives null, which QyddRun turns into -1.
        return nullptr;
    }
}

}  // namespace

std::int32_t QyddOpen(void* block) {
    if (!block) return kInvalid;
    auto* b = static_cast<std::uint8_t*>(block);
    // The caller must have set the DEVMODE offset before opening, because it decides whether there
    // is a handle slot.
    if (DevModeOffsetOf(b) < 0) return kInvalid;
    // Opening still succeeds; commands on such a block build their own settings object each time.
    if (!HasWorkSlot(b)) return 0;
    // Created empty: the printer and the settings object come with the first command.
    auto* work = new (std::nothrow) QyddWork;
    if (!work) return kNoMemory;
    const auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(work));
    {
        std::lock_guard<std::mutex> lock(g_worksLock);
        // Registered before the handle is written to the block, so a handle read from there is
        // already known to WorkOf.
        g_works.insert(h);
    }
    std::memcpy(b + QYDD_WORK, &h, sizeof h);
    return 0;
}

// Returns 1 when a work block was released and 0 when there was none, which is not an error.
std::int32_t QyddClose(IYotHost& host, void* block) {
    if (!block) return 0;
    auto* b = static_cast<std::uint8_t*>(block);
    QyddWork* work = WorkOf(b);
    if (!work) return 0;
    {
        std::lock_guard<std::mutex> lock(g_worksLock);
        // Taken out of the set before the memory is freed, so WorkOf no longer accepts the number
        // from here on.
        g_works.erase(WorkHandleOf(b));
    }
    // The settings object goes before the printer handle it was built with, the same order as in
    // the command's destructor.
    work->engine.reset();
    if (work->printer) host.ClosePrinterHandle(work->printer);
    delete work;
    // The handle is cleared: a second close or a later command does not reach freed memory.
    const std::uint64_t none = 0;
    std::memcpy(b + QYDD_WORK, &none, sizeof none);
    return 1;
}

// Works apart from the block's DEVMODE and work handle: only the two names are read, and a printer
// handle is opened for this call alone. Returns 1 with devMode filled, or 0 with devMode
// untouched.
std::int32_t QyddGetOrgDevMode(IYotHost& host, const void* block, void* devMode) {
    if (!block || !devMode) return 0;
    const auto* b = static_cast<const std::uint8_t*>(block);
    const std::u16string printer = Wide(FieldText(b, QYDD_PRINTER, QYDD_PRINTER_BYTES));
    const std::u16string driver = Wide(FieldText(b, QYDD_DRIVER, QYDD_DRIVER_BYTES));
    const PrinterHandle h = host.OpenPrinterByName(printer);
    if (!h) return 0;
    std::int32_t result = 0;
    try {
        std::unique_ptr<CData> engine =
            CreateCData(host.Model(), host.Engine(), nullptr, h, printer.c_str(), driver.c_str(), 1);
        if (engine && engine->IsInitialized()) {
            result = engine->InstallDefaultDevModeForPrinter() ? 1 : 0;
            if (result) {
                // The device name is changed in a copy, and the caller's memory is written only
                // after everything has succeeded. devMode must have room for a whole
                // DriverDevMode.
                DriverDevMode out = *engine->GetDevModeBlock();
                std::memset(out.dmDeviceName, 0, sizeof out.dmDeviceName);
                // The name field is zeroed and takes at most 31 characters, so it ends in a NUL: a
                // 40-character printer name is cut to 31.
                std::memcpy(out.dmDeviceName, printer.data(), std::min<std::size_t>(printer.size(), 31) * sizeof(char16_t));
                std::memcpy(devMode, &out, sizeof out);
            }
        }
    } catch (...) {
        // Catching everything makes sure the close below is reached. The settings object belongs
        // to the try block, so it is gone before its handle is closed.
        result = 0;
    }
    host.ClosePrinterHandle(h);
    return result;
}

std::int32_t QyddGetDrivInfo(const void* block, QYDD_DRIVINFO* info) {
    // A null record asks for the size to allocate.
    if (!info) return static_cast<std::int32_t>(sizeof(QYDD_DRIVINFO));
    if (!block) return 0;
    const std::string driver = FieldText(static_cast<const std::uint8_t*>(block), QYDD_DRIVER, QYDD_DRIVER_BYTES);
    // The name must fit with its NUL; otherwise the result is 0 and the record stays as it was,
    // with no shortened name.
    if (driver.size() + 1 > sizeof info->szDriver) return 0;
    std::memset(info->szDriver, 0, sizeof info->szDriver);
    std::memcpy(info->szDriver, driver.data(), driver.size());
    info->wInfoId = 48;
    return static_cast<std::int32_t>(sizeof(QYDD_DRIVINFO));
}

// Needs no block or host, so a caller can ask whether a command exists before it opens anything.
std::int32_t QyddGetCmdLevel(std::int32_t command) {
    for (const CommandInfo& c : kCommands)
        if (c.id == command) return c.level;
    return kNone;
}

// The argument is a value or an address, depending on command and operation: copies are set by
// value, while a paper size is set through a record.
std::int32_t QyddRun(IYotHost& host, void* block, std::int32_t command, std::intptr_t argument, QyddOperation op) {
    if (!block) return kInvalid;
    try {
        std::unique_ptr<CDevCommand> cmd = MakeCommand(host, static_cast<std::uint8_t*>(block), command);
        if (!cmd) return kNone;
        return cmd->Run(op, argument);
    } catch (...) {
        // No exception leaves the API; each becomes -1, the same answer as for an unknown command.
        // The command object is already destroyed by then, with a handle of its own closed.
        return kNone;
    }
}

}  // namespace kv::driverui
