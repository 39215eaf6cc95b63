/*
 * Decides who holds the SDK lock from two words, an owner process id and a set of target bits.
 * Lock adds a target to the caller's own set, or takes over words that are free or whose owner has
 * ended; Unlock and UnlockAll change them only for the owner. Nothing here synchronises, so the
 * caller must keep the words from changing during a call.
 */
#include "station/sdk/QRMLockRules.h"

#include "station/sdk/QRMErrors.h"

namespace qrmlock {

bool IsValidTarget(uint32_t target)
{
    return target == QRM_LOCK_TARGET_EXCLUSIVE || target == QRM_LOCK_TARGET_MAINTENANCE ||
           target == QRM_LOCK_TARGET_PRINTING || target == QRM_LOCK_TARGET_INITIALIZE;
}

uint32_t ConflictMask(uint32_t target)
{
    // The order of taking matters. A holder of 1 may add 2, as 1 & 0xE is 0, and then holds 3; a
    // holder of 2 may not add 1, as 2 & 0xF is 2.
    switch (target) {
    case QRM_LOCK_TARGET_EXCLUSIVE:
        return 0xF;
    case QRM_LOCK_TARGET_MAINTENANCE:
        return 0xE;
    case QRM_LOCK_TARGET_PRINTING:
        return 0xA;  // a second print job of the holder is accepted
    case QRM_LOCK_TARGET_INITIALIZE:
        return 0xE;
    default:
        return 0;
    }
}

int Lock(QRMLockWords& words, uint32_t self, uint32_t target, const AliveFn& alive, uint32_t& current)
{
    int result = QRMERROR_NO_ERROR;
    if (words.owner == self) {
        if (!IsValidTarget(target)) {
            result = QRMERROR_PARAMETER;
        } else if ((words.bits & ConflictMask(target)) != 0) {
            result = QRMERROR_LOCKED;
        } else {
            // Targets are not counted: a second 4 leaves the bits at 4, and a single Unlock clears
            // it.
            words.bits |= target;
        }
    } else if (words.owner != 0 && alive(words.owner)) {
        result = QRMERROR_LOCKED;  // whatever the target
    } else if (!IsValidTarget(target)) {
        result = QRMERROR_PARAMETER;
    } else {
        // Free, or its holder ended: the holder's bits go with it.
        words.owner = self;
        words.bits = target;
    }
    current = words.bits;
    return result;
}

int Unlock(QRMLockWords& words, uint32_t self, uint32_t target)
{
    if (!IsValidTarget(target)) return QRMERROR_PARAMETER;
    if (words.owner == self) {
        words.bits &= ~target;
        if (words.bits == 0) words.owner = 0;
    }
    return QRMERROR_NO_ERROR;
}

void UnlockAll(QRMLockWords& words, uint32_t self)
{
    if (words.owner == self) {
        words.owner = 0;
        words.bits = 0;
    }
}

eLockState CheckLock(const QRMLockWords& words, uint32_t self, uint32_t targets, const AliveFn& alive,
                     uint32_t& current)
{
    current = words.bits;
    if (words.owner == self) return (words.bits & targets) != 0 ? QRM_LOCK_STATE_OWNS_LOCK : QRM_LOCK_STATE_UNLOCKED;
    if (words.owner != 0 && alive(words.owner)) return QRM_LOCK_STATE_LOCKED_BY_OTHER;
    return QRM_LOCK_STATE_UNLOCKED;  // an ended holder's words stay until the next Lock
}

}  // namespace qrmlock
