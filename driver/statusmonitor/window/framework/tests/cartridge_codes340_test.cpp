// The cartridge codes of a printer of type 340 (slot 2 takes one of two cartridges): the stored
// code chooses the cartridge-check row of slot 2 and stands for slot 2's default code; the
// ink-set message follows slot 2's colour code.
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

TEST(CartridgeCodes340, TheStoredCodeChoosesSlot2) {
    TellvanePrinter printer(L"C3", "KV470", "InkColorNum=4\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    // The model's table module is the type-340 one.
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvStmTables340.dll", printer.Folder()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"KV470", L"BmpDll", L"KvStmTables340.dll", printer.profile.c_str()));
    CDatReader reader;
    CStmString vif;
    ASSERT_TRUE(reader.GetVifPathByPrinter(printer.Name(), vif));
    for (const auto& c : {std::make_pair(L"CY", L"KV34C"), std::make_pair(L"YE", L"KV34Y"), std::make_pair(L"LC", L"KV34LC"),
                          std::make_pair(L"MK", L"KV34MK"), std::make_pair(L"BL", L"KV34B")})
        WritePrivateProfileStringW(L"InkInfo", c.first, c.second, vif);
    ASSERT_GE(stmtest::SetStatusPrinter(printer), 0);
    CBaseInfo& info = TellvaneApp().m_BaseInfo;
    HMODULE ui = stmtest::LoadUiModule();
    ASSERT_NE(ui, nullptr);
    TellvaneApp().m_hResource = ui;
    CPrnInkInfoEx ink(printer.Name(), ui);
    ASSERT_NE(CPrnInkInfo::GetTables(), nullptr);
    ASSERT_EQ(CPrnInkInfo::GetTables()->printerTypeId, 340);

    CStmRegKey key;
    key.Create(HKEY_CURRENT_USER, info.CurrentUserKey(), KEY_ALL_ACCESS);
    RegDeleteValueW(key.Handle(), L"CartridgeCode");
    // No stored code: slot 2's default is 11, and no cartridge-check row has code 0.
    uint16_t codes[20] = {};
    ASSERT_TRUE(ink.GetDefCartridgeCode(codes, sizeof(codes)));
    EXPECT_EQ(codes[0], 21);
    EXPECT_EQ(codes[1], 22);
    EXPECT_EQ(codes[2], 11);
    EXPECT_EQ(codes[3], 24);
    CStmString name;
    EXPECT_EQ(ink.GetCsicCartName(2, name), 0);
    EXPECT_EQ(ink.GetCsicCartName(0, name), 0) << "slot 0's row has code 3, the stored default 0";
    // Stored codes: slot 2 holds 13, the second cartridge.
    const BYTE stored[] = {3, 0, 13, 0};
    RegSetValueExW(key.Handle(), L"CartridgeCode", 0, REG_BINARY, stored, sizeof(stored));
    ASSERT_TRUE(ink.GetDefCartridgeCode(codes, sizeof(codes)));
    EXPECT_EQ(codes[2], 13);
    ASSERT_EQ(ink.GetCsicCartName(2, name), 1);
    EXPECT_STREQ(name.c_str(), L"Light Cyan KV34LC");
    ASSERT_EQ(ink.GetCsicCartName(0, name), 1);
    EXPECT_STREQ(name.c_str(), L"Cyan KV34C");
    // The ink-set message by slot 2's colour code: 11 and 13, each with two line breaks.
    CStatusReply reply;
    reply.InkColor[2] = 11;
    ASSERT_TRUE(ink.GetInkSetMessage(reply, name));
    EXPECT_EQ(std::wstring(name.c_str()), L"The photo black ink set is installed. KV34MK\r\n\r\n");
    reply.InkColor[2] = 13;
    ASSERT_TRUE(ink.GetInkSetMessage(reply, name));
    EXPECT_EQ(std::wstring(name.c_str()), L"The matte black ink set is installed. KV34B\r\n\r\n");
    reply.InkColor[2] = 12;
    reply.Code27 = 'Q';  // the marker counts only for other printer types
    EXPECT_FALSE(ink.GetInkSetMessage(reply, name));
    RegDeleteValueW(key.Handle(), L"CartridgeCode");
    TellvaneApp().m_hResource = nullptr;
}

}  // namespace
