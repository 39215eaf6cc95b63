/*
 * Loads modules through the platform and turns their numbered entry points into typed tables.
 * CModuleSet owns the handles: its constructor loads every name or throws with none kept, and its
 * destructor frees them. The raster and calibration modules bind while being constructed and throw
 * when a required entry is missing, whereas the halftone and gray-adjustment modules need a Bind
 * call, and a false result leaves the library loaded until the object is destroyed. The platform
 * is held by reference and must outlive each set, and bound entries must not be called after their
 * set is gone.
 */
#include "driver/gd/bandout/module_set.h"

#include <cstring>
#include <new>

#include "driver/gd/bandout/band_errors.h"

namespace kv::bandout {

std::string CModuleSet::ResolvePath(BandPlatform& platform, const char* name)
{
    if (!name) return {};
    if (std::strchr(name, ':')) {
        // The limit includes the terminator, so the longest accepted path has 260 characters.
        if (std::strlen(name) >= kPathBufferSize) return {};
        return name;
    }
    std::string directory;
    if (!platform.SystemDirectory(&directory) || directory.size() >= kPathBufferSize) return {};
    std::string path = directory + "\\" + name;
    if (path.size() >= kPathBufferSize) return {};
    return path;
}

CModuleSet::CModuleSet(BandPlatform& platform, const char* const* names, int count) : platform_(platform)
{
    // Leaves an empty set: First and Entry then give null instead of failing.
    if (count <= 0 || !names) return;
    try {
        // Reserved before any load, so push_back below cannot throw while a freshly loaded module
        // is not yet in the list.
        handles_.reserve(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        throw kMemoryAllocationException;
    }
    for (int i = 0; i < count; ++i) {
        const std::string path = ResolvePath(platform, names[i]);
        void* module = path.empty() ? nullptr : platform.LoadModule(path.c_str());
        if (!module) {
            // The destructor does not run for an object whose constructor throws, so the modules
            // loaded so far are freed here.
            for (void* h : handles_) platform.FreeModule(h);
            handles_.clear();
            throw kLoadLibraryException;
        }
        handles_.push_back(module);
    }
}

CModuleSet::~CModuleSet()
{
    for (void* h : handles_) platform_.FreeModule(h);
}

bool CResourceSet::FindResource(int id, int type, ResourceView* out) const
{
    // Searches in the order the names were given, so an earlier module's resource hides a later
    // one with the same id and type.
    for (void* h : Handles()) {
        if (!h) break;
        if (platform_.FindResource(h, id, type, out)) return true;
    }
    return false;
}

namespace {
// Presents one name as an array of one. The reference matters: with a by-value parameter the
// returned address would be that of a dead local.
const char* const* One(const char* const& name) { return &name; }
}  // namespace

CHalftoneModule::CHalftoneModule(BandPlatform& platform, const char* name)
    : CModuleSet(platform, One(name), 1), name_(name)
{
}

// A null entry gives a null slot, which the completeness checks rely on; the signature itself is
// not checked.
template <typename F>
static void BindTo(F* slot, void* entry)
{
    *slot = reinterpret_cast<F>(entry);
}

bool CHalftoneModule::Bind()
{
    BindTo(&entries_.init, Entry(1));
    BindTo(&entries_.end, Entry(2));
    BindTo(&entries_.halftone, Entry(3));
    BindTo(&entries_.pageEnd, Entry(4));
    BindTo(&entries_.workSize, Entry(5));
    BindTo(&entries_.outColorOrder, Entry(6));
    BindTo(&entries_.outColorNum, Entry(7));
    // Looked up by name and left out of the result below, so a module without it still binds.
    entries_.setCmykDuty = First() ? platform_.NamedEntry(First(), "SetCMYKDuty") : nullptr;
    return entries_.init && entries_.end && entries_.halftone && entries_.pageEnd && entries_.workSize &&
           entries_.outColorOrder && entries_.outColorNum;
}

CRasterModule::CRasterModule(BandPlatform& platform, const char* name) : CModuleSet(platform, One(name), 1)
{
    BindTo(&entries_.startJob, Entry(501));
    BindTo(&entries_.endJob, Entry(502));
    BindTo(&entries_.startPage, Entry(503));
    BindTo(&entries_.endPage, Entry(504));
    BindTo(&entries_.drawData, Entry(505));
    BindTo(&entries_.memorySize, Entry(506));
    BindTo(&entries_.abortJob, Entry(507));
    // This entry and the next may stay null, as the check below passes over them; test them before
    // calling.
    BindTo(&entries_.getValue, Entry(508));
    BindTo(&entries_.extension, Entry(509));
    const RasterEntries& e = entries_;
    if (!e.startJob || !e.endJob || !e.startPage || !e.endPage || !e.drawData || !e.memorySize || !e.abortJob)
        throw static_cast<int>(kBandRasterEntry);   // the base destructor frees the library
}

CGrayAdjustModule::CGrayAdjustModule(BandPlatform& platform, const char* path)
    : CModuleSet(platform, One(path), 1), path_(path)
{
}

bool CGrayAdjustModule::Bind()
{
    BindTo(&entries_.openPage, Entry(1));
    BindTo(&entries_.band, Entry(2));
    BindTo(&entries_.closePage, Entry(3));
    entries_.entry4 = Entry(4);
    BindTo(&entries_.openFile, Entry(7));
    entries_.entry6 = Entry(6);
    entries_.entry5 = Entry(5);
    const GrayAdjustEntries& e = entries_;
    // Entries 4, 5 and 6 are required to be present even though they are kept as untyped pointers.
    return e.openPage && e.band && e.closePage && e.entry4 && e.openFile && e.entry6 && e.entry5;
}

// An object that exists has all four entries bound, so no separate Bind is needed.
CCalibrationModule::CCalibrationModule(BandPlatform& platform, const char* path)
    : CModuleSet(platform, One(path), 1), path_(path)
{
    BindTo(&entries_.start, Entry(501));
    BindTo(&entries_.end, Entry(502));
    BindTo(&entries_.band, Entry(503));
    BindTo(&entries_.startPage, Entry(504));
    if (!entries_.start || !entries_.end || !entries_.band || !entries_.startPage)
        throw static_cast<int>(kBandCalibrationEntry);
}

}  // namespace kv::bandout
