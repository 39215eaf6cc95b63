// The SDK lock's words under Lock, Unlock and CheckLock, as tables of steps.
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMLockRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Plays sequences of lock operations on words held in plain memory, with a lambda answering which
// processes are alive, so no shared memory or second process is needed. A Scenario gives the
// starting words and a list of steps, and the parameterized test applies them in order to the same
// words, so each step starts from what the previous one left. Result, owner and bits are compared
// after every step. The two tests at the end check the conflict masks and UnlockAll directly.
constexpr uint32_t kSelf = 100;
constexpr uint32_t kOther = 200;

enum class Op { Lock, Unlock, Check };
// The expected words are given for refused steps too, where they repeat the state before the step:
// a refusal must change nothing.
struct Step {
    Op op;
    uint32_t target;
    int result;          // Lock/Unlock result, or CheckLock's state
    uint32_t owner;      // words after the step
    uint32_t bits;
};
struct Scenario {
    const char* name;
    QRMLockWords start;
    // kSelf is never listed, so the alive function would call it ended. The scenarios starting
    // with kSelf as owner therefore also require that the owner is compared with the caller before
    // anyone asks whether it is alive.
    std::set<uint32_t> alive;  // processes other than kSelf that are alive
    std::vector<Step> steps;
};

class LockRules : public ::testing::TestWithParam<Scenario> {};

TEST_P(LockRules, StepsGiveTheirResultsAndWords) {
    const Scenario& s = GetParam();
    QRMLockWords words = s.start;
    const qrmlock::AliveFn alive = [&](uint32_t id) { return s.alive.count(id) != 0; };
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const Step& step = s.steps[i];
        int result = 0;
        // A value that no scenario has as its bits, so a Lock or Check that returned without
        // writing the current bits would be noticed, also on a refusal or an invalid target.
        uint32_t current = 0xDEAD;
        switch (step.op) {
        case Op::Lock:
            result = qrmlock::Lock(words, kSelf, step.target, alive, current);
            EXPECT_EQ(current, words.bits) << "step " << i << ": Lock reports the bits as they stand";
            break;
        case Op::Unlock:
            result = qrmlock::Unlock(words, kSelf, step.target);
            break;
        case Op::Check:
            result = qrmlock::CheckLock(words, kSelf, step.target, alive, current);
            EXPECT_EQ(current, words.bits) << "step " << i;
            break;
        }
        EXPECT_EQ(result, step.result) << "step " << i << " target " << step.target;
        EXPECT_EQ(words.owner, step.owner) << "step " << i;
        EXPECT_EQ(words.bits, step.bits) << "step " << i;
    }
}

// Owner 0 stands for nobody; the last unlock must bring the words back to exactly this state.
const QRMLockWords kFree{0, 0};
using O = Op;

// Each step reads operation, target, result, owner, bits. The scenarios also fix the order of the
// checks: with a live other holder, target 3 gives QRMERROR_LOCKED, but on the caller's own words
// it gives QRMERROR_PARAMETER. An ended holder's bits are dropped, not merged: 13 followed by Lock
// 2 leaves 2. Unlock clears one bit at a time, 5 to 1 to 0, and the owner goes with the last one;
// unlocking a bit that is not set succeeds and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LockRules,
    ::testing::Values(
        Scenario{"FreshWordsLockPrinting", kFree, {},
                 {{O::Check, 14, QRM_LOCK_STATE_UNLOCKED, 0, 0}, {O::Lock, 4, 0, kSelf, 4}}},
        Scenario{"ExclusiveThenMaintenanceButNotExclusiveAgain", kFree, {},
                 {{O::Lock, 1, 0, kSelf, 1},
                  {O::Lock, 2, 0, kSelf, 3},
                  {O::Lock, 1, QRMERROR_LOCKED, kSelf, 3}}},
        Scenario{"MaintenanceRefusesExclusive", kFree, {},
                 {{O::Lock, 2, 0, kSelf, 2}, {O::Lock, 1, QRMERROR_LOCKED, kSelf, 2},
                  {O::Lock, 2, QRMERROR_LOCKED, kSelf, 2}, {O::Lock, 8, QRMERROR_LOCKED, kSelf, 2},
                  {O::Lock, 4, QRMERROR_LOCKED, kSelf, 2}}},
        Scenario{"PrintingTwiceIsAcceptedInitialiseIsNot", kFree, {},
                 {{O::Lock, 4, 0, kSelf, 4}, {O::Lock, 4, 0, kSelf, 4}, {O::Lock, 8, QRMERROR_LOCKED, kSelf, 4},
                  {O::Lock, 2, QRMERROR_LOCKED, kSelf, 4}, {O::Lock, 1, QRMERROR_LOCKED, kSelf, 4}}},
        Scenario{"InitialiseRefusesTheOthers", kFree, {},
                 {{O::Lock, 8, 0, kSelf, 8}, {O::Lock, 4, QRMERROR_LOCKED, kSelf, 8},
                  {O::Lock, 8, QRMERROR_LOCKED, kSelf, 8}}},
        Scenario{"ExclusiveAfterPrintingAcceptsPrintingOnly", {kSelf, 1}, {},
                 {{O::Lock, 4, 0, kSelf, 5}, {O::Lock, 8, QRMERROR_LOCKED, kSelf, 5}}},
        Scenario{"LiveOtherHolderRefusesEveryTargetEvenInvalidOnes", {kOther, 4}, {kOther},
                 {{O::Lock, 1, QRMERROR_LOCKED, kOther, 4}, {O::Lock, 4, QRMERROR_LOCKED, kOther, 4},
                  {O::Lock, 3, QRMERROR_LOCKED, kOther, 4}, {O::Check, 1, QRM_LOCK_STATE_LOCKED_BY_OTHER, kOther, 4},
                  {O::Unlock, 4, 0, kOther, 4}}},
        Scenario{"EndedHolderIsTakenOverWithTheNewTargetAlone", {kOther, 13}, {},
                 {{O::Check, 15, QRM_LOCK_STATE_UNLOCKED, kOther, 13}, {O::Lock, 2, 0, kSelf, 2}}},
        Scenario{"UnlockLeavesTheRestAndFreesOnTheLastBit", {kSelf, 5}, {},
                 {{O::Unlock, 4, 0, kSelf, 1}, {O::Unlock, 4, 0, kSelf, 1}, {O::Unlock, 1, 0, 0, 0}}},
        Scenario{"InvalidTargetsOfAnOwnerOrOnFreeWords", {kSelf, 1}, {},
                 {{O::Lock, 3, QRMERROR_PARAMETER, kSelf, 1}, {O::Lock, 0, QRMERROR_PARAMETER, kSelf, 1},
                  {O::Unlock, 16, QRMERROR_PARAMETER, kSelf, 1}, {O::Unlock, 1, 0, 0, 0},
                  {O::Lock, 6, QRMERROR_PARAMETER, 0, 0}, {O::Lock, 0x10, QRMERROR_PARAMETER, 0, 0}}},
        Scenario{"CheckOfASetTheOwnerDoesNotHold", {kSelf, 1}, {},
                 {{O::Check, 14, QRM_LOCK_STATE_UNLOCKED, kSelf, 1}, {O::Check, 3, QRM_LOCK_STATE_OWNS_LOCK, kSelf, 1}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// A target is refused when the bits already held meet its mask, and the masks are not symmetric.
// With 1 held, 2 passes because 1 & 0xE is 0, giving 3; with 2 held, 1 is refused because 2 & 0xF
// is not 0. Only the mask of 4 leaves out its own bit, which is why printing can be locked twice.
TEST(LockRulesMasks, ConflictMasksOfTheFourTargets) {
    EXPECT_EQ(qrmlock::ConflictMask(1), 0xFu);
    EXPECT_EQ(qrmlock::ConflictMask(2), 0xEu);
    EXPECT_EQ(qrmlock::ConflictMask(4), 0xAu);
    EXPECT_EQ(qrmlock::ConflictMask(8), 0xEu);
    // Combinations such as 3 and 5 are invalid even though their single bits are valid. Their mask
    // of 0 would read as no conflict, so the target has to be validated apart from the mask.
    for (uint32_t t : {0u, 3u, 5u, 16u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(qrmlock::IsValidTarget(t)) << t;
        EXPECT_EQ(qrmlock::ConflictMask(t), 0u) << t;
    }
}

TEST(LockRulesMasks, UnlockAllFreesOnlyTheOwnersWords) {
    // 7 is three targets at once, which must all go in one call.
    QRMLockWords mine{kSelf, 7}, theirs{kOther, 4};
    qrmlock::UnlockAll(mine, kSelf);
    qrmlock::UnlockAll(theirs, kSelf);
    EXPECT_EQ(mine.owner, 0u);
    EXPECT_EQ(mine.bits, 0u);
    EXPECT_EQ(theirs.owner, kOther);
    EXPECT_EQ(theirs.bits, 4u);
}

}  // namespace
