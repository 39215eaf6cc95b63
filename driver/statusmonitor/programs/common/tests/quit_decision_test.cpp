// The print-time monitor's plain rules.
#include "driver/statusmonitor/programs/common/QuitDecision.h"

#include <gtest/gtest.h>

namespace {

// Checks how printer status numbers are classed, what a fired quit timer answers, and the small
// limits and texts around them. DecideQuit gets the whole situation as QuitInputs and QuitLimits,
// so a row is complete by itself. Statuses 11 and 14 are neither ready nor errors, and the timer
// rows show how each is still allowed to end in Quit.
TEST(QuitDecision, ReadyAndErrorStatuses) {
    for (uint32_t s : {1u, 4u, 7u, 9u, 13u, 500u, 899u}) EXPECT_TRUE(IsReadyStatus(s)) << s;
    for (uint32_t s : {0u, 2u, 11u, 14u, 499u, 900u}) EXPECT_FALSE(IsReadyStatus(s)) << s;
    EXPECT_FALSE(IsErrorStatus(11));
    EXPECT_FALSE(IsErrorStatus(14));
    EXPECT_TRUE(IsErrorStatus(2));
}

TEST(QuitDecision, AFiredQuitTimer) {
    const QuitLimits limits;  // 10, 3, 1
    // A limit must be passed, not just reached: with limits 10, 3 and 1, a ready printer quits at
    // check 2, status 14 at a same-status count of 4, and unreadable jobs (-1) at check 11. The
    // rows with 99 show that printing, a pause, an error or remaining jobs outweigh a high count.
    struct Case {
        const char* what;
        QuitInputs in;
        QuitAnswer answer;
    } cases[] = {
        {"printing", {true, 1, 0, 0, 0, 99}, QuitAnswer::Keep},
        {"paused", {false, 1, 1, 0, 0, 99}, QuitAnswer::KeepAndStopTimer},
        {"in error", {false, 2, 0, 0, 0, 99}, QuitAnswer::KeepAndStopTimer},
        {"jobs remain", {false, 1, 0, 1, 0, 99}, QuitAnswer::KeepAndStopTimer},
        {"ready 1, second check", {false, 1, 0, 0, 0, 2}, QuitAnswer::Quit},
        {"ready 1, first check", {false, 1, 0, 0, 0, 1}, QuitAnswer::KeepAndCount},
        {"number 11 counts as ready", {false, 11, 0, 0, 0, 2}, QuitAnswer::Quit},
        {"status 14 within its same-status limit", {false, 14, 0, 0, 3, 0}, QuitAnswer::KeepAndCount},
        {"status 14 past it", {false, 14, 0, 0, 4, 0}, QuitAnswer::Quit},
        {"unreadable jobs within TimeOutCount", {false, 1, 0, -1, 0, 10}, QuitAnswer::KeepAndCount},
        {"unreadable jobs past it", {false, 1, 0, -1, 0, 11}, QuitAnswer::Quit},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<int>(DecideQuit(c.in, limits)), static_cast<int>(c.answer)) << c.what;
}

TEST(QuitDecision, PlaceholdersIntervalsJobIdsAndThePopupFile) {
    EXPECT_TRUE(IsPlaceholderJob(L"<<<*** checking PRINTER status. ***>>>"));
    EXPECT_TRUE(IsPlaceholderJob(L"Local DownLevel Document"));
    EXPECT_FALSE(IsPlaceholderJob(L"photo.jpg"));
    struct Interval {
        long long in;
        // Values from 2 to 300 are kept. Others fall back to 10 instead of the nearest bound, so
        // 301 gives 10, not 300.
        int out;
    } intervals[] = {{0, 10}, {-5, 10}, {1, 10}, {2, 2}, {300, 300}, {301, 10}, {500, 10}, {1LL << 40, 10}};
    for (const Interval& i : intervals) EXPECT_EQ(BoundPollInterval(i.in), i.out) << i.in;
    EXPECT_EQ(DigitsOrZero(L"1234"), L"1234");
    EXPECT_EQ(DigitsOrZero(L"12a4"), L"0");
    // The numbers after /P, /O and /M are text lengths: Prn has 3 characters, USB1 has 4, KV has
    // 2. The fourth argument, 77, goes to /JI and the fifth, 5, to /J.
    EXPECT_EQ(PopupParameterText(L"Prn", L"USB1", L"KV", L"77", L"5", L"1", true),
              L"/P3 \"Prn\"\n/O4 \"USB1\"\n/M2 \"KV\"\n/J \"5\"\n/JI \"77\"\n/EPM \"1\"\n/S");
    // Empty job values drop their whole lines, while "0" in the next check is a value and is
    // written.
    EXPECT_EQ(PopupParameterText(L"Prn", L"USB1", L"KV", L"", L"", L"", true), L"/P3 \"Prn\"\n/O4 \"USB1\"\n/M2 \"KV\"\n/S");
    EXPECT_EQ(PopupParameterText(L"Prn", L"USB1", L"KV", L"", L"", L"0", true),
              L"/P3 \"Prn\"\n/O4 \"USB1\"\n/M2 \"KV\"\n/EPM \"0\"\n/S");
    EXPECT_EQ(PopupParameterText(L"Prn", L"USB1", L"KV", L"77", L"5", L"1", false),
              L"/P3 \"Prn\"\n/O4 \"USB1\"\n/M2 \"KV\"\n/J \"5\"\n/JI \"77\"\n/S");
}

}  // namespace
