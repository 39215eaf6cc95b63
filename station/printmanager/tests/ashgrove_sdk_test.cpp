// The print manager's SDK calls through Ashgrove.dll's import library: the instance made and
// ended with the object, and every call reaching the library (a printer that is not registered
// cannot be opened; a handle that was never opened is refused by each call).
#include "station/printmanager/engine/AshgroveSdk.h"

#include "station/sdk/QRMErrors.h"

#include <gtest/gtest.h>

namespace {

void __cdecl NoCompletion(QRMPrintCompletionData*) {}

TEST(AshgroveSdk, EveryCallReachesTheLibrary)
{
    ASSERT_NE(::GetModuleHandleW(L"Ashgrove.dll"), nullptr) << "imported by the program";
    CAshgroveSdk sdk;
    ASSERT_EQ(sdk.InitResult(), 0);

    void* printer = reinterpret_cast<void*>(1);
    EXPECT_NE(sdk.OpenPrinterEx(L"KV470 print manager not registered", &printer, nullptr, nullptr, 7), 0);

    void* unknown = reinterpret_cast<void*>(77);
    int32_t status = 123;
    EXPECT_EQ(sdk.GetPrinterStatus(unknown, &status), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.InitializePrinter(unknown, QRM_INIT_NO_FIRMWARE_UPDATE), QRMERROR_PARAMETER);
    uint32_t job = 0, page = 0;
    EXPECT_EQ(sdk.BeginJob(unknown, nullptr, &job, &NoCompletion), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.PrintRequest(unknown, 1, L"C:\\none.bmp", &page), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.EndJob(unknown, 1), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.CancelJob(unknown, 1), QRMERROR_PARAMETER);
    QRMSTMInfo on{0};
    EXPECT_EQ(sdk.SetPrinterInformation(unknown, QRM_INFO_ID_STM, &on), QRMERROR_PARAMETER);
    EXPECT_EQ(sdk.ClosePrinter(unknown), QRMERROR_PARAMETER);
}

}  // namespace
