// The plain rules of ordering and of the URL service, in every build.
#include "driver/statusmonitor/ordering/OrderingRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds literal inputs to free functions and compares what they return or store, with no window,
// registry or file involved. Most tests hold a table of cases and one loop; a row gives the
// arguments first and the expected result last. The threshold tests build on each other:
// ParseBorderLine fills an OrderThresholds, and the level functions then read its four numbers by
// position. The text builders are compared as whole strings, so a changed blank, quote or line
// order fails a test.
struct BorderCase {
    const wchar_t* text;
    uint32_t t1, t2, t3, t4;
};

// The line is split at commas into at most four numbers, and a field that is present but has no
// leading digits counts as 0. Only fields missing at the end repeat the last number: "30,15" gives
// 30, 15, 15, 15, while the empty third field of "x,12abc,,7" gives 0. A sign is accepted, and a
// number too large for the range becomes 0x7FFFFFFF instead of wrapping.
TEST(BorderLine, ThresholdsFromTheFourNumbers) {
    const BorderCase cases[] = {
        {nullptr, 20, 10, 5, 0},        // missing: the defaults
        {L"", 20, 10, 5, 0},            // empty: the defaults
        {L"30,15", 30, 15, 15, 15},     // a missing number repeats the last one
        {L"25", 25, 25, 25, 25},
        {L"40,30,20,10", 40, 30, 20, 10},
        {L"40,30,20,10,5", 40, 30, 20, 10},  // a fifth number is not read
        {L"x,12abc,,7", 0, 12, 0, 7},   // leading digits only, 0 without any
        {L"+8,-0,3", 8, 0, 3, 3},
        {L"99999999999,1", 0x7FFFFFFFu, 1, 1, 1},  // held at the bound
    };
    for (const BorderCase& c : cases) {
        OrderThresholds t;
        ParseBorderLine(c.text, t);
        // Both sides become vectors so that a failure prints all four thresholds at once.
        const std::vector<uint32_t> got(t.t, t.t + 4), expected{c.t1, c.t2, c.t3, c.t4};
        EXPECT_EQ(got, expected) << (c.text != nullptr ? std::string(c.text, c.text + std::wcslen(c.text)) : "(null)");
    }
}

// The two lines differ by one leading zero, which moves the digit 5 across the limit.
TEST(BorderLine, OnlyTheFirst260CharactersAreRead) {
    OrderThresholds within, beyond;
    // 258 zeros and the comma take 259 characters, so the 5 is the 260th and is still read.
    ParseBorderLine((std::wstring(258, L'0') + L",5").c_str(), within);
    // With one more zero the 5 is the 261st character. The second threshold is then 0, whether it
    // counts as an empty field or as a repeat of the first.
    ParseBorderLine((std::wstring(259, L'0') + L",5").c_str(), beyond);
    EXPECT_EQ(within.t[1], 5u);
    EXPECT_EQ(beyond.t[1], 0u);  // the ",5" lies past the limit
}

// The due level is the lowest threshold strictly above the remaining amount, so 7 gives 10, and 5
// gives 10 rather than 5. An amount of 0 gives level 0. Amounts at or above the highest threshold,
// such as 20 or 100, also give 0, so the result alone does not tell an empty ink from one that
// needs no order.
TEST(OrderLevels, DueLevelAndNameByRemainingAmount) {
    // A default-constructed OrderThresholds holds 20, 10, 5 and 0, the same values that a missing
    // border line gives.
    const OrderThresholds defaults;
    const std::pair<uint32_t, uint32_t> levels[] = {{0, 0}, {3, 5}, {7, 10}, {15, 20}, {25, 0}, {100, 0}, {5, 10}, {20, 0}};
    for (const auto& [remain, level] : levels) EXPECT_EQ(OrderLevelFor(defaults, remain), level) << remain;
    EXPECT_EQ(OrderLevelName(defaults, 20), L"AUTO20");
    EXPECT_EQ(OrderLevelName(defaults, 10), L"AUTO10");
    EXPECT_EQ(OrderLevelName(defaults, 5), L"AUTO05");
    EXPECT_EQ(OrderLevelName(defaults, 0), L"AUTO00");
    EXPECT_EQ(OrderLevelName(defaults, 7), L"");  // no threshold: empty
    OrderThresholds equal;
    // The value 8 stands in the second and third places. The name belongs to the place and not to
    // the number, so the third place gives "AUTO05" although its threshold is 8.
    ParseBorderLine(L"30,8,8,0", equal);
    EXPECT_EQ(OrderLevelName(equal, 8), L"AUTO05");  // the later match wins
}

// Each text packs two characters per cartridge, so cartridge 1 is read from characters 2 and 3.
// Codes and levels are hexadecimal, while colours are decimal: "99" is 99 and "1A" is no number. A
// pair that is cut short, absent or unreadable gives 0 for that field alone, and the other fields
// keep their values. Conditions 4 and 7 turn the level 0x0A into 100, while 3 and 8 leave it at
// 10.
TEST(PopupRecord, CartridgesFromTheLaunchersPairs) {
    struct Case {
        const wchar_t *codes, *levels, *colours, *conditions;
        int index;
        uint8_t code, remain, notify, condition;
    };
    const Case cases[] = {
        {L"05A3", L"32ff", L"0199", L"0001", 0, 0x05, 0x32, 1, 0},
        {L"05A3", L"32ff", L"0199", L"0001", 1, 0xA3, 0xFF, 99, 1},   // hex in either case; decimal colours
        {L"05", L"3", L"01", L"00", 0, 0x05, 0, 1, 0},               // half a pair: 0
        {L"05", L"32", L"01", L"00", 1, 0, 0, 0, 0},                 // past the end: 0
        {L"x5", L"32", L"1A", L"00", 0, 0, 0x32, 0, 0},              // no number (colours are decimal)
        {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0},
        {L"05", L"0A", L"00", L"04", 0, 5, 100, 0, 4},                // conditions 4 to 7 read as full
        {L"05", L"0A", L"00", L"07", 0, 5, 100, 0, 7},
        {L"05", L"0A", L"00", L"08", 0, 5, 10, 0, 8},
        {L"05", L"0A", L"00", L"03", 0, 5, 10, 0, 3},
    };
    for (const Case& c : cases) {
        const PopupCartridge got = PopupCartridgeFromText(c.codes, c.levels, c.colours, c.conditions, c.index);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.remain, c.remain);
        EXPECT_EQ(got.notify, c.notify);
        EXPECT_EQ(got.condition, c.condition);
    }
}

// The text list always has the requested count: surplus texts are dropped and lacking ones are
// empty. An empty field between commas keeps its place, so the texts stay in step with their
// cartridges. "@" stands for a line break inside one text.
TEST(PopupRecord, CartridgeTextsAndTheOfferCheck) {
    EXPECT_EQ(PopupCartridgeTexts(L"A@B,,C", 4), (std::vector<std::wstring>{L"A\nB", L"", L"C", L""}));
    EXPECT_EQ(PopupCartridgeTexts(L"A,B,C", 2), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(PopupCartridgeTexts(nullptr, 1), (std::vector<std::wstring>{L""}));
    // One empty or null text among the five makes the set incomplete.
    EXPECT_TRUE(PopupTextsComplete(L"1", L"1", L"1", L"1", L"1"));
    EXPECT_FALSE(PopupTextsComplete(L"1", L"", L"1", L"1", L"1"));
    EXPECT_FALSE(PopupTextsComplete(L"1", L"1", L"1", nullptr, L"1"));
    // minLevel is signed because -1 means that there is no level to compare with.
    struct Offer {
        uint32_t minRemain;
        int64_t minLevel;
        bool tank;
        int purchased;
        bool goesOn;
    };
    // With a level, the offer goes on only strictly below it: 15 against 20 does, 20 against 20
    // does not. With -1 it goes on only at a remaining amount of 0.
    const Offer offers[] = {
        {50, 20, true, 0, false}, {15, 20, true, 0, true}, {20, 20, true, 0, false}, {0, -1, false, 0, true},
        {5, -1, false, 0, false}, {0, 20, true, 1, false}, {0, -1, false, 1, true},  // bought: only for ink tanks
    };
    for (const Offer& o : offers) EXPECT_EQ(PopupOfferGoesOn(o.minRemain, o.minLevel, o.tank, o.purchased), o.goesOn);
    EXPECT_TRUE(PopupModeSkipsOfferCheck(L"MENU"));
    // The word is found anywhere in the mode text, not only at its start.
    EXPECT_TRUE(PopupModeSkipsOfferCheck(L"xINVITE2"));
    EXPECT_FALSE(PopupModeSkipsOfferCheck(L"AUTO20"));
    EXPECT_FALSE(PopupModeSkipsOfferCheck(nullptr));
}

// The kinds 4 to 7 stand for the four threshold places in order, and every other text, null
// included, is kind 3. The match is exact and case-sensitive, so "auto20" and "AUTO2" are kind 3.
TEST(OrderLevels, ModeKindsAndTheNextLevelAfterAnOrder) {
    const std::pair<const wchar_t*, int> modes[] = {{L"MENU", 3}, {L"AUTO20", 4}, {L"AUTO10", 5}, {L"AUTO05", 6},
                                                    {L"AUTO00", 7}, {L"auto20", 3}, {L"AUTO2", 3}, {nullptr, 3}};
    for (const auto& [text, kind] : modes) EXPECT_EQ(TrelmoModeKind(text), kind);
    OrderThresholds t;
    ParseBorderLine(L"40,30,20,10", t);
    // The next level is the threshold one place further on: kind 4 belongs to 40 and gives 30.
    // Kind 7 has no place after it and kind 3 has no place at all, so both give -1.
    EXPECT_EQ(NextOrderLevel(t, 4), 30);
    EXPECT_EQ(NextOrderLevel(t, 5), 20);
    EXPECT_EQ(NextOrderLevel(t, 6), 10);
    EXPECT_EQ(NextOrderLevel(t, 7), -1);
    EXPECT_EQ(NextOrderLevel(t, 3), -1);
}

struct StageCase {
    const wchar_t* condition;
    uint32_t isPopup, popup;
    bool due;
};

// A known condition is due while the stored stage is below its own stage: "LH" has stage 2, so it
// is due at 0 and 1 but not at 2. An unknown condition is due at any stored stage, although its
// own stage is 3 like that of "E". A set isPopup suppresses the pop-up, and an empty or null
// condition never causes one.
TEST(InkPopup, StagesDecideWhetherAPopUpIsDue) {
    const StageCase cases[] = {
        {L"L", 0, 0, true},   {L"L", 0, 1, false}, {L"L", 0, 2, false},  // "L" after "LH": none
        {L"LH", 0, 0, true},  {L"LH", 0, 1, true}, {L"LH", 0, 2, false},
        {L"E", 0, 2, true},   {L"E", 0, 3, false},                       // "E" at stage 3: none
        {L"X", 0, 3, true},   {L"X", 0, 99, true},                       // any other: always
        {L"L", 1, 0, false},  {L"", 0, 0, false},  {nullptr, 0, 0, false},
    };
    for (const StageCase& c : cases)
        EXPECT_EQ(InkPopupDue(c.condition, c.isPopup, c.popup), c.due)
            << (c.condition ? std::string(c.condition, c.condition + std::wcslen(c.condition)) : "(null)") << " " << c.popup;
    EXPECT_EQ(InkPopupStage(L"L"), 1u);
    EXPECT_EQ(InkPopupStage(L"LH"), 2u);
    EXPECT_EQ(InkPopupStage(L"E"), 3u);
    EXPECT_EQ(InkPopupStage(L"Q"), 3u);
    // Windows gives a backslash in a mutex name a meaning of its own as the namespace separator,
    // so a network printer's backslashes become slashes. The ink number is padded to two digits.
    EXPECT_EQ(InkPopupMutexName(L"\\\\server\\KV470", 3), L"//server/KV47003");
    EXPECT_EQ(InkPopupMutexName(L"KV470", 12), L"KV47012");
}

// The number after /P counts the characters of the value: KV470 "front" has 13. The quotes inside
// the name are not escaped, so a reader needs the count to find the end of the value.
TEST(ParameterTexts, TheInkOrderFileLineByLine) {
    OrderText order;
    order.level = L"AUTO10";
    order.printer = L"KV470 \"front\"";
    order.driver = L"KV470 Driver";
    order.model = L"KV470";
    order.port = L"USB001";
    // The two inks show each list's number form: code 250 is "FA" in upper-case hexadecimal, 12 is
    // the decimal "12", and 0xFF is "ff" in lower case. The line break in the ink's text is
    // written as "@", the reverse of what PopupCartridgeTexts does, which keeps /TC on one line.
    order.inks.push_back({0x0A, 1, 3, L"T01", L"Black\n80ml", 0});
    order.inks.push_back({250, 12, 0, L"T12", L"Cyan", 0xFF});
    EXPECT_EQ(BuildOrderText(order),
              L" /ASMRT\n /T \"AUTO10\"\n /P13 \"KV470 \"front\"\"\n /D \"KV470 Driver\"\n /M \"KV470\"\n"
              L" /O \"USB001\"\n/L \"0AFA\"\n/N \"0300\"\n/IC \"0112\"\n/TC \"T01|Black@80ml,T12|Cyan\"\n/CN \"00ff\"\n");
    order.kind = OrderKind::Invitation;
    order.level = L"INVITE2";
    // Without inks the five list lines are still written, with empty values.
    order.inks.clear();
    EXPECT_EQ(BuildOrderText(order),
              L" /ASMRT\n /T \"INVITE2\"\n /P13 \"KV470 \"front\"\"\n /D \"KV470 Driver\"\n /M \"KV470\"\n"
              L" /O \"USB001\"\n/L \"\"\n/N \"\"\n/IC \"\"\n/TC \"\"\n/CN \"\"\n");
    // The maintenance form drops the level and the lists. The order object still holds "INVITE2"
    // here, and the text must not show it.
    order.kind = OrderKind::Maintenance;
    EXPECT_EQ(BuildOrderText(order),
              L" /MA\n /P13 \"KV470 \"front\"\"\n /D \"KV470 Driver\"\n /M \"KV470\"\n /O \"USB001\"\n");
}

TEST(ParameterTexts, TheInkMonitorFileAndCommandLines) {
    EXPECT_EQ(BuildInkMonitorText(L"KV470", L"Drv", L"USB001", L"KV470", L"LH", 3),
              L"/PPOP\n /p5 \"KV470\"\n /d\"Drv\"\n /o\"USB001\"\n /m\"KV470\"\n /PS \"LH\"\n /X \"03\"\n");
    // Blanks one of the five texts at a time; a single empty one makes the whole result empty
    // rather than leaving out its line.
    for (int missing = 0; missing < 5; ++missing) {
        const wchar_t* parts[5] = {L"P", L"D", L"O", L"M", L"E"};
        parts[missing] = L"";
        EXPECT_EQ(BuildInkMonitorText(parts[0], parts[1], parts[2], parts[3], parts[4], 1), L"") << missing;
    }
    EXPECT_EQ(ParamFileCommandLine(L"C:\\Program Files\\Marlisk.exe", L"C:\\t\\KVS1.tmp"),
              L"\"C:\\Program Files\\Marlisk.exe\" /FU \"C:\\t\\KVS1.tmp\"");
    // A program path that already has quotes is not quoted a second time.
    EXPECT_EQ(ParamFileCommandLine(L"\"C:\\a b\\M.exe\"", L"f"), L"\"C:\\a b\\M.exe\" /FU \"f\"");
}

struct ReplyCase {
    const wchar_t* text;
    int64_t length;
    bool taken;
    const wchar_t* url;
};

TEST(ServiceReply, TheLengthAndTextAreTakenOnlyWhenTheyAgree) {
    // The terminator is at index 10. Length 8 allows only the indexes 0 to 8 and finds none, while
    // length 10 just reaches it.
    static const wchar_t unterminated[] = {L'h', L't', L't', L'p', L':', L'/', L'/', L'a', L'x', L'x', 0};
    const ReplyCase cases[] = {
        {L"http://a/", 9, true, L"http://a/"},
        {L"http://a/", 20, true, L"http://a/"},  // terminator within the length
        {L"http://a/", 0, false, L""},
        {L"http://a/", -1, false, L""},
        {unterminated, 8, false, L""},           // no terminator within 8 + 1 characters
        {unterminated, 10, true, L"http://axx"},
        {L"", 4, false, L""},                    // an empty address is none
        {nullptr, 4, false, L""},
        {L"http://a/", 2049, false, L""},        // longer than 2048
    };
    for (const ReplyCase& c : cases) {
        std::wstring url;
        EXPECT_EQ(TakeServiceUrl(c.text, c.length, url), c.taken) << c.length;
        EXPECT_EQ(url, c.url) << c.length;
    }
    // 7 characters of scheme and 2041 letters make exactly 2048, the longest length that is taken.
    const std::wstring longest = L"http://" + std::wstring(2041, L'a');
    std::wstring url;
    EXPECT_TRUE(TakeServiceUrl(longest.c_str(), 2048, url));
    EXPECT_EQ(url.size(), 2048u);
}

// The size is in bytes and includes the terminator: (9 + 1) * 2 = 20. On result 2 the needed size
// is stored through the pointer, so a caller can allocate and ask again. A null pointer also gives
// 2.
TEST(ServiceReply, TheSizeRule) {
    uint32_t size = UrlByteSize(9);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(UrlSizeRule(9, &size), 0);  // exactly the size: copied
    EXPECT_EQ(size, 20u);
    size = 19;
    EXPECT_EQ(UrlSizeRule(9, &size), 2);  // one byte less: too small, the size stored
    EXPECT_EQ(size, 20u);
    size = 0;
    EXPECT_EQ(UrlSizeRule(9, &size), 2);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(UrlSizeRule(9, nullptr), 2);
}

// The scheme must be http or https, in either case, with something after it. Blanks, control
// characters, U+0085 and the wide space U+3000 are refused anywhere, even in front. Paths and
// other schemes are refused, so a local program is not started as an address.
TEST(WebAddress, OnlyPlainHttpAddressesOpen) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"http://www.example.com/", true},
        {L"HTTPS://example.com/a?b=c&d", true},
        {L"https://", false},
        {L"ftp://example.com/", false},
        {L"file:///C:/Windows/system32/calc.exe", false},
        {L"C:\\Windows\\notepad.exe", false},
        {L"http://example.com/a b", false},
        {L"http://example.com/\ta", false},
        {L"http://example.com/\x7f", false},
        {L"http://example.com/\x3000", false},
        {L"http://example.com/\x85", false},
        {L" http://example.com/", false},
        {L"", false},
        {nullptr, false},
    };
    for (const auto& [address, ok] : cases) EXPECT_EQ(IsOpenableWebAddress(address), ok);
    const std::wstring at = L"http://" + std::wstring(2041, L'a');
    EXPECT_TRUE(IsOpenableWebAddress(at.c_str()));
    // One letter more makes 2049 characters, beyond the same limit that TakeServiceUrl keeps.
    EXPECT_FALSE(IsOpenableWebAddress((at + L"a").c_str()));
}

struct RyxapiCase {
    int version;
    const wchar_t* name;
    uint32_t sagent;
    bool addNetwork;
    bool show, withoutBase;
};

// Version 0 means that the file name decides, compared without regard to case. The RYXAPI3 rows
// are not shown. With RYXAPI4 a sagent of 0 shows the version without the base, and a nonzero one
// shows it with the base only if addNetwork is set.
TEST(AboutBox, WhetherTheLibraryVersionIsShown) {
    const RyxapiCase cases[] = {
        {3, L"RYXAPI3.DLL", 0, false, false, false},
        {1, L"RYXAPI.DLL", 0, false, true, true},
        {2, L"RYXAPI2.DLL", 1, true, true, true},
        {4, L"RYXAPI4.DLL", 0, false, true, true},
        {4, L"RYXAPI4.DLL", 1, true, true, false},
        {4, L"RYXAPI4.DLL", 1, false, false, false},
        {0, L"ryxapi3.dll", 0, false, false, false},
        {0, L"KV470RYX.dll", 0, false, true, true},
        {0, L"Ryxapi4.Dll", 2, true, true, false},
        {0, L"RYXAPI4.DLL", 0, false, true, true},
    };
    for (const RyxapiCase& c : cases) {
        const RyxapiDisplay d = DecideRyxapiDisplay(c.version, c.name, c.sagent, c.addNetwork);
        EXPECT_EQ(d.show, c.show) << c.version << " " << c.sagent;
        EXPECT_EQ(d.withoutBase, c.withoutBase) << c.version << " " << c.sagent;
    }
}

// A version other than 0 goes before the name: version 2 with "RYXAPI.DLL" still takes "2.20". The
// last argument adds the base version after " / ", and the separator appears only when both parts
// have text.
TEST(AboutBox, TheLibraryVersionText) {
    EXPECT_EQ(RyxapiVersionText(4, L"RYXAPI4.DLL", L"1.00", L"4.10", L"2.20", true), L"4.10 / 1.00");
    EXPECT_EQ(RyxapiVersionText(4, L"RYXAPI4.DLL", L"1.00", L"4.10", L"2.20", false), L"4.10");
    EXPECT_EQ(RyxapiVersionText(4, L"RYXAPI4.DLL", L"", L"4.10", L"", true), L"4.10");
    EXPECT_EQ(RyxapiVersionText(4, L"RYXAPI4.DLL", L"1.00", L"", L"", true), L"1.00");
    EXPECT_EQ(RyxapiVersionText(4, L"RYXAPI4.DLL", L"1.00", L"", L"", false), L"");
    EXPECT_EQ(RyxapiVersionText(0, L"ryxapi2.dll", L"1.00", L"4.10", L"2.20", false), L"2.20");
    EXPECT_EQ(RyxapiVersionText(2, L"RYXAPI.DLL", L"1.00", L"4.10", L"2.20", true), L"2.20 / 1.00");
    EXPECT_EQ(RyxapiVersionText(1, L"RYXAPI.DLL", L"1.00", L"4.10", L"2.20", true), L"1.00");
    EXPECT_EQ(RyxapiVersionText(0, L"KV470RYX.dll", L"1.00", L"4.10", L"2.20", true), L"1.00");
}

// The text is one 32-bit hexadecimal number with x in the upper half and y in the lower: 0028000C
// gives 0x28 = 40 and 0x0C = 12. Anything but one to eight hexadecimal digits gives the place 10,
// 10.
TEST(PrintNotify, TheIconPlaceFromItsHexadecimalText) {
    const struct {
        const wchar_t* text;
        bool read;
        int32_t x, y;
    } cases[] = {{L"0028000C", true, 40, 12}, {L"0028000c", true, 40, 12}, {L"C", true, 0, 12}, {L"", false, 10, 10},
                 {nullptr, false, 10, 10}, {L"0x28", false, 10, 10}, {L"12 34", false, 10, 10}, {L"123456789", false, 10, 10}};
    for (const auto& c : cases) {
        // Starting at -1 shows that the default place is really stored when the text is not read.
        int32_t x = -1, y = -1;
        EXPECT_EQ(PrintNotifyIconPosition(c.text, &x, &y), c.read);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// /P and /M carry the character counts of their values, and the /R line is written only when the
// off flag is set.
TEST(TrayStartup, TheParameterTextOfOnePrinter) {
    const struct {
        const wchar_t* printer;
        const wchar_t* model;
        bool off;
        const wchar_t* text;
    } cases[] = {
        {L"KV470", L"K4", false, L"/P5 \"KV470\"\n/M2 \"K4\"\n/I\n"},
        {L"KV470", L"K4", true, L"/P5 \"KV470\"\n/M2 \"K4\"\n/R\n/I\n"},
        // A quote in the name stays inside the counted value.
        {L"A \"B\"", L"KV470", false, L"/P5 \"A \"B\"\"\n/M5 \"KV470\"\n/I\n"},
        {L"", L"", true, L"/P0 \"\"\n/M0 \"\"\n/R\n/I\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrayStartParamText(c.printer, c.model, c.off), c.text);
}

TEST(TrayStartup, TheStartupEntryQuotesItsProgramAndFits259Characters) {
    EXPECT_EQ(TrayStartupEntryData(L"C:\\Program Files\\Q.exe", L"QYLTarget\\P0000000000000001", L"KV470"),
              L"\"C:\\Program Files\\Q.exe\" /QYT \"QYLTarget\\P0000000000000001\" /M \"KV470\"");
    EXPECT_EQ(TrayStartupEntryData(L"", L"QYLTarget\\P0000000000000001", L"KV470"), L"") << "no program, no entry";
    // Exactly 259 characters fit; one more gives no entry.
    const std::wstring target = L"QYLTarget\\P0000000000000001";
    // Measures everything but the program path. A one-letter program is used and subtracted again,
    // because an empty program would give an empty entry.
    const size_t fixed = TrayStartupEntryData(L"x", target, L"KV470").size() - 1;
    EXPECT_EQ(TrayStartupEntryData(std::wstring(259 - fixed, L'p'), target, L"KV470").size(), 259u);
    EXPECT_EQ(TrayStartupEntryData(std::wstring(260 - fixed, L'p'), target, L"KV470"), L"");
}

// The number is decimal and padded with zeros. The last case exceeds the signed 32-bit range, so a
// signed conversion would show up as a negative number.
TEST(TrayStartup, TargetKeyNamesHaveSixteenDigits) {
    const struct {
        uint32_t number;
        const wchar_t* name;
    } cases[] = {{0, L"P0000000000000000"}, {1, L"P0000000000000001"}, {1234567, L"P0000000001234567"},
                 {4294967294u, L"P0000004294967294"}};
    for (const auto& c : cases) EXPECT_EQ(TargetKeyName(c.number), c.name);
}

}  // namespace
