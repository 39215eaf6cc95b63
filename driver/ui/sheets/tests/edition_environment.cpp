// The sheet programs that run once per edition: KV_SHEET_EDITION=B makes edition B the module's
// edition before any sheet is made (the program's edition-B ctest entry sets it, with its own
// screen names).
#include <windows.h>

#include <gtest/gtest.h>

#include "driver/ui/sheets/EditionPolicy.h"

namespace kv::driverui {
namespace {

class EditionFromEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t value[8] = {};
        if (GetEnvironmentVariableW(L"KV_SHEET_EDITION", value, 8) && value[0] == L'B') SetModuleEdition(EditionB());
    }
};
const ::testing::Environment* const g_edition = ::testing::AddGlobalTestEnvironment(new EditionFromEnvironment);

}  // namespace
}  // namespace kv::driverui
