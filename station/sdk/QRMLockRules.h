// The rules of the SDK lock over its two shared words, apart from the objects that hold them:
// which target conflicts with which held bits, and what Lock, Unlock and CheckLock make of the
// words. Plain C++: the lock object applies them under its named mutex.
#pragma once

#include <cstdint>
#include <functional>

// Lock targets, one bit each.
enum eTarget : uint32_t {
    QRM_LOCK_TARGET_EXCLUSIVE = 1,    // station programs reserving a printer
    QRM_LOCK_TARGET_MAINTENANCE = 2,  // a maintenance operation runs
    QRM_LOCK_TARGET_PRINTING = 4,     // a print job runs
    QRM_LOCK_TARGET_INITIALIZE = 8,   // the printer is initialised
};

// Results of CheckLock.
enum eLockState : int {
    QRM_LOCK_STATE_UNLOCKED = 0,
    QRM_LOCK_STATE_OWNS_LOCK = 1,
    QRM_LOCK_STATE_LOCKED_BY_OTHER = 2,
};

// The two words of the shared mapping (8 bytes, little-endian).
struct QRMLockWords {
    uint32_t owner;  // offset 0: process id of the holder, 0 = nobody
    uint32_t bits;   // offset 4: the targets the holder holds
};
static_assert(sizeof(QRMLockWords) == 8, "the shared lock words are 8 bytes");

namespace qrmlock {

// Whether a process is alive (the lock object asks the system).
using AliveFn = std::function<bool(uint32_t processId)>;

bool IsValidTarget(uint32_t target);
// The held bits a target cannot be added to: 1 -> 0xF, 2 -> 0xE, 4 -> 0xA, 8 -> 0xE; 0 for an
// invalid target.
uint32_t ConflictMask(uint32_t target);

// Lock: 0 (the words take the target), -1000 (conflict, unchanged) or -1 (invalid target,
// unchanged; checked only where a live other holder does not refuse first). current gets the
// bits as they stand after the call.
int Lock(QRMLockWords& words, uint32_t self, uint32_t target, const AliveFn& alive, uint32_t& current);
// Unlock: 0 (also when not held or held by another) or -1 for an invalid target.
int Unlock(QRMLockWords& words, uint32_t self, uint32_t target);
// UnlockAll: frees the words when self holds them.
void UnlockAll(QRMLockWords& words, uint32_t self);
// CheckLock: the state for a target set (not validated); current gets the bits.
eLockState CheckLock(const QRMLockWords& words, uint32_t self, uint32_t targets, const AliveFn& alive,
                     uint32_t& current);

}  // namespace qrmlock
