// A stand-in for machine control whose replies are wrong in the ways the driver-side utility
// library must refuse. The answer is chosen by the environment variable KV_OAK_FAKE_MC of the
// calling process: "size-not-int", "size-zero", "size-huge", "data-not-bytes", "data-short",
// "status-not-record", "create-fails"; anything else answers correctly (a 64-byte table of
// bytes 0..63, a status record with serial "FAKE000001").
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

std::string Mode() {
    char value[64] = {};
    GetEnvironmentVariableA("KV_OAK_FAKE_MC", value, sizeof(value));
    return value;
}

class FakeMachine : public IMachineCtrlIF {
public:
    int Request(uint32_t requestId, const CMCVariant&, CMCVariant& out, bool) override {
        const std::string mode = Mode();
        if (requestId == 0x2000B) {
            uint8_t record[444] = {};
            std::memcpy(record + 348, "FAKE000001", 10);
            return out.SetData(mode == "status-not-record" ? MCTag_BYTE : MCTag_MC_PrtStatus, 444, 1, record);
        }
        if (requestId == 0x20103 || requestId == 0x20104) {
            int32_t size = mode == "size-zero" ? 0 : mode == "size-huge" ? 0x7FFFFFFF : 64;
            if (mode == "size-not-int") return out.SetData(MCTag_BYTE, 1, 4, &size);
            return out.SetData(MCTag_INT, 4, 1, &size);
        }
        uint8_t table[64];
        for (int i = 0; i < 64; ++i) table[i] = static_cast<uint8_t>(i);
        if (mode == "data-not-bytes") return out.SetData(MCTag_INT, 4, 16, table);
        return out.SetData(MCTag_BYTE, 1, mode == "data-short" ? 60 : 64, table);
    }
    void Finalize() override {}
    int GetLastConnectionError() override { return 0; }
    int Initialize(const wchar_t*) override { return 0; }
};

}  // namespace

extern "C" int MC_CreateInstance(const wchar_t*, IMachineCtrlIF** out) {
    if (out == nullptr) return -1004;
    if (Mode() == "create-fails") return -1105;
    *out = new FakeMachine();
    return 0;
}

extern "C" void MC_DeleteInstance(IMachineCtrlIF* instance) { delete instance; }
