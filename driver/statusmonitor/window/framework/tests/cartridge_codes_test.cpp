// The cartridge codes over the KV470's table module and our UI resource modules (left to right
// and right to left): names, two-line forms, the ordering tool's lines, default and stored
// codes, the ink-set message.
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/kit/status_app.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {
using stmtest::TellvanePrinter;

const std::wstring kLrm(1, kLeftToRightMark);

class CartridgeCodes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_printer = new TellvanePrinter(L"Cc", "KV470", "InkColorNum=6\r\n");
        ASSERT_TRUE(s_printer->queue->Ok());
        CDatReader reader;
        CStmString vif;
        ASSERT_TRUE(reader.GetVifPathByPrinter(s_printer->Name(), vif));
        const struct {
            const wchar_t* key;
            const wchar_t* code;
        } codes[] = {{L"YE", L"KV47Y"}, {L"LC", L"KV47LC/KV48LC"}, {L"CY", L"KV47C"},
                     {L"LM", L"KV47LM"}, {L"BK", L"KV47BK"},      {L"MA", L"KV47M"}};
        for (const auto& c : codes) WritePrivateProfileStringW(L"InkInfo", c.key, c.code, vif);
        ASSERT_GE(stmtest::SetStatusPrinter(*s_printer), 0);
        s_ltr = stmtest::LoadUiModule(L"KV470STMUI.dll");
        s_rtl = stmtest::LoadUiModule(L"KV470STMUIR.dll");
        ASSERT_NE(s_ltr, nullptr);
        ASSERT_NE(s_rtl, nullptr);
        TellvaneApp().m_hResource = s_ltr;
    }
    static void TearDownTestSuite() {
        TellvaneApp().m_hResource = nullptr;
        delete s_printer;
    }
    static TellvanePrinter* s_printer;
    static HMODULE s_ltr, s_rtl;
};
TellvanePrinter* CartridgeCodes::s_printer = nullptr;
HMODULE CartridgeCodes::s_ltr = nullptr;
HMODULE CartridgeCodes::s_rtl = nullptr;

TEST_F(CartridgeCodes, RightToLeftIsTheExtendedStyleOfTemplate102) {
    EXPECT_EQ(CPrnInkInfoEx::IsRtlReading(s_ltr), 0);
    EXPECT_EQ(CPrnInkInfoEx::IsRtlReading(s_rtl), 1);
    EXPECT_EQ(CPrnInkInfoEx::IsRtlReading(nullptr), 0);               // the UI resource module
    EXPECT_EQ(CPrnInkInfoEx::IsRtlReading(GetModuleHandleW(nullptr)), 0);  // no template 102
    EXPECT_EQ(CPrnInkInfoEx(s_printer->Name(), s_rtl).m_bRtlReading, 1);
}

TEST_F(CartridgeCodes, CartridgeNamesOfTheSlots) {
    CStatusReply reply;
    // As the KV470 reports its inks: cartridge code and colour number (yellow 5 and 3).
    reply.InkCode[0] = 5;  // slot 0: yellow
    reply.InkColor[0] = 3;
    reply.InkCode[1] = 9;  // no row of that cartridge in slot 1
    reply.InkColor[1] = 6;  // the colour code alone names nothing
    CStmString name;
    CPrnInkInfoEx ltr(s_printer->Name(), s_ltr);
    ASSERT_TRUE(ltr.GetInkCartName(reply, 0, name));
    EXPECT_STREQ(name.c_str(), L"Yellow KV47Y");
    EXPECT_FALSE(ltr.GetInkCartName(reply, 1, name));
    EXPECT_FALSE(ltr.GetInkCartName(reply, -1, name));
    EXPECT_FALSE(ltr.GetInkCartName(reply, 20, name));  // past the reply's 20 slots
    CPrnInkInfoEx rtl(s_printer->Name(), s_rtl);
    ASSERT_TRUE(rtl.GetInkCartName(reply, 0, name));
    EXPECT_EQ(std::wstring(name.c_str()), L"Yellow " + kLrm + L"KV47Y" + kLrm);
    // The cartridge-check table: the first row of the slot (printer type 810).
    EXPECT_EQ(ltr.GetCsicCartName(2, name), 1);
    EXPECT_STREQ(name.c_str(), L"Cyan KV47C");
    EXPECT_EQ(rtl.GetCsicCartName(4, name), 1);
    EXPECT_EQ(std::wstring(name.c_str()), L"Black " + kLrm + L"KV47BK" + kLrm);
    EXPECT_EQ(ltr.GetCsicCartName(9, name), 0);
}

TEST_F(CartridgeCodes, VerticalNamesAndTheOrderingToolsLines) {
    CStmString text;
    CPrnInkInfoEx ltr(s_printer->Name(), s_ltr);
    // Slot 1 (light cyan, colour code 6): an ink code with one slash gives three lines.
    ASSERT_TRUE(ltr.GetInkCartVertical(6, 0, 1, text));
    EXPECT_STREQ(text.c_str(), L"Light Cyan\r\nKV47LC\r\nKV48LC");
    EXPECT_FALSE(ltr.GetInkCartVertical(7, 0, 1, text));  // another ink code
    EXPECT_FALSE(ltr.GetInkCartVertical(6, 0, -1, text));
    CPrnInkInfoEx rtl(s_printer->Name(), s_rtl);
    ASSERT_TRUE(rtl.GetInkCartVertical(6, 0, 1, text));
    EXPECT_EQ(std::wstring(text.c_str()),
              L"Light Cyan\r\n" + kLrm + L"KV47LC" + kLrm + L"\r\n" + kLrm + L"KV48LC" + kLrm);

    // Without IO_URL lines: the vertical name split at its first line break.
    const std::wstring io = L"software\\Norda\\" + s_printer->driver + L" IO_URL";
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, io.c_str());
    CStmString one(L"keep"), two(L"keep");
    ASSERT_TRUE(ltr.GetTrelmCartridgeSx(6, 64, 1, one, two));
    EXPECT_STREQ(one.c_str(), L"Light Cyan");
    EXPECT_STREQ(two.c_str(), L"KV47LC\r\nKV48LC");
    // "012" set, "112" missing: the first line from the registry, the second left as it was.
    CStmRegKey key;
    key.Create(HKEY_LOCAL_MACHINE, io.c_str(), KEY_ALL_ACCESS);
    ASSERT_TRUE(key.IsOpen());
    key.SetString(L"012", L"LC ordering line");
    one = L"keep";
    two = L"keep";
    ASSERT_TRUE(ltr.GetTrelmCartridgeSx(6, 64, 1, one, two));
    EXPECT_STREQ(one.c_str(), L"LC ordering line");
    EXPECT_STREQ(two.c_str(), L"keep");
    key.SetString(L"112", L"LC second line");
    ASSERT_TRUE(ltr.GetTrelmCartridgeSx(6, 64, 1, one, two));
    EXPECT_STREQ(two.c_str(), L"LC second line");
    EXPECT_FALSE(ltr.GetTrelmCartridgeSx(6, 64, -1, one, two));
    CStmString line;
    EXPECT_FALSE(ltr.GetIoUrlString(L"013", s_printer->Name(), line));
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(ltr.GetIoUrlString(L"012", L"KV470 no such printer", line));
    key.Close();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, io.c_str());
}

TEST_F(CartridgeCodes, DefaultAndStoredCartridgeCodes) {
    CPrnInkInfoEx info(s_printer->Name(), s_ltr);
    uint16_t codes[20] = {};
    ASSERT_TRUE(info.GetDefCartridgeCode(codes, sizeof(codes)));
    const uint16_t want[] = {5, 6, 3, 7, 1, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(codes[i], want[i]) << i;
    EXPECT_EQ(codes[6], 0);
    EXPECT_FALSE(info.GetDefCartridgeCode(nullptr, 40));
    EXPECT_FALSE(info.GetDefCartridgeCode(codes, 4));  // no room for six slots

    const CStmString& user = TellvaneApp().m_BaseInfo.CurrentUserKey();
    ASSERT_FALSE(user.IsEmpty());
    CStmRegKey key;
    key.Create(HKEY_CURRENT_USER, user, KEY_ALL_ACCESS);
    RegDeleteValueW(key.Handle(), L"CartridgeCode");
    EXPECT_EQ(info.GetRegCartridgeCode(1, 11), 11);  // missing
    const BYTE stored[] = {21, 22};
    RegSetValueExW(key.Handle(), L"CartridgeCode", 0, REG_BINARY, stored, sizeof(stored));
    EXPECT_EQ(info.GetRegCartridgeCode(1, 11), 22);
    EXPECT_EQ(info.GetRegCartridgeCode(2, 11), 11);  // too short for the slot
    EXPECT_EQ(info.GetRegCartridgeCode(-1, 11), 11);
    RegDeleteValueW(key.Handle(), L"CartridgeCode");
}

TEST_F(CartridgeCodes, TheInkSetMessageByTheReplysMarker) {
    CPrnInkInfoEx info(s_printer->Name(), s_ltr);
    CStatusReply reply;
    CStmString text(L"old");
    EXPECT_FALSE(info.GetInkSetMessage(reply, text));  // no marker
    reply.Code27 = 'Q';
    ASSERT_TRUE(info.GetInkSetMessage(reply, text));
    EXPECT_STREQ(text.c_str(), L"The matte black ink set is installed. ");
    reply.Code27 = '1';
    ASSERT_TRUE(info.GetInkSetMessage(reply, text));
    EXPECT_STREQ(text.c_str(), L"The photo black ink set is installed. ");
}

TEST(CartridgeCodesRtlForm, MarksAroundTheCodeAndCutAt259) {
    EXPECT_EQ(std::wstring(RtlForm(L"Name ", L"C1").c_str()), L"Name " + kLrm + L"C1" + kLrm);
    const std::wstring longName(300, L'n');
    EXPECT_EQ(std::wstring(RtlForm(longName.c_str(), L"C1").c_str()), longName.substr(0, 259));
}

}  // namespace
