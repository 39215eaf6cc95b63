// A client linked with the import library: every plain name resolves at load, and the C name
// QRM_CancelPreparePrint reaches the type-encoded export, the same function GetProcAddress
// gives under the constant.
#include "station/sdk/AshgroveApi.h"

#include <gtest/gtest.h>

#include <string>

TEST(AshgroveImportLibrary, TheCNameOfCancelPreparePrintIsTheTypeEncodedExport)
{
    const HMODULE module = GetModuleHandleW(L"Ashgrove.dll");
    ASSERT_NE(module, nullptr) << "loaded with the program through its imports";
    const auto bound =
        reinterpret_cast<PFN_QRM_CancelPreparePrint>(reinterpret_cast<void*>(GetProcAddress(module, QRM_CANCEL_PREPARE_PRINT_EXPORT)));
    ASSERT_NE(bound, nullptr);
    // Declared dllimport: its address is the import table's entry, the library's function.
    EXPECT_EQ(reinterpret_cast<void*>(&QRM_CancelPreparePrint), reinterpret_cast<void*>(bound));
    EXPECT_EQ(GetProcAddress(module, "QRM_CancelPreparePrint"), nullptr) << "no export of the C name";
    EXPECT_EQ(QRM_CancelPreparePrint(reinterpret_cast<void*>(77)), -1) << "an unknown handle, both ways";
    EXPECT_EQ(bound(reinterpret_cast<void*>(77)), -1);
}

TEST(AshgroveImportLibrary, PlainNamesCallThroughTheImportLibrary)
{
    wchar_t version[16] = {};
    ASSERT_EQ(QRM_GetSDKVersion(version), 0);
    EXPECT_EQ(std::wstring(version), L"4.3.0.4350");
    EXPECT_EQ(QRM_InitInstance(), 0);
    int32_t state = 0;
    EXPECT_EQ(QRM_GetPrinterStatus(reinterpret_cast<void*>(5), &state), -1);
    EXPECT_EQ(QRM_CheckLock(reinterpret_cast<void*>(5), 4, &state), -1);
    EXPECT_EQ(QRM_ExitInstance(), 0);
}
