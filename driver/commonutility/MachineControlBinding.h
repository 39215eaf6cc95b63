// Machine control as the driver-side utility library reaches it: the library of module id 3
// loaded by its path from the module list, MC_CreateInstance bound by name, requests through the
// interface object with the time information sent first, and on destruction MC_DeleteInstance
// (when exported) and the library unloaded, on every path.
#pragma once

#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"

#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kv::oakridge {

// The largest correction table taken from a printer (its areas are far smaller).
constexpr int kMaxCorrectionTableBytes = 16 << 20;

class MachineControlBinding {
public:
    MachineControlBinding() = default;
    ~MachineControlBinding();
    MachineControlBinding(const MachineControlBinding&) = delete;
    MachineControlBinding& operator=(const MachineControlBinding&) = delete;

    // Loads the library and creates the instance for the queue: 0; the module-path code; -1018
    // when the library cannot be loaded or lacks MC_CreateInstance; machine control's code when
    // the instance cannot be created.
    int Bind(const wchar_t* queueName);
    // One request; machine control's code.
    int Request(uint32_t requestId, const CMCVariant& in, CMCVariant& out);

    // The printer's 444-byte status record: 0; -1004 a reply that is not a status record;
    // -1003 the result could not be reserved.
    int ReadStatus(std::vector<uint8_t>& record);
    // A correction table through its size request and its data request, both with the data
    // index: 0 and the bytes; -1004 a size reply that is not one integer, a size of 0 or less or
    // above kMaxCorrectionTableBytes, a data reply that is not bytes or holds fewer bytes than the
    // size said; -1003 the result could not be reserved; machine control's codes.
    int ReadTable(uint32_t sizeRequest, uint32_t dataRequest, int dataIndex, std::vector<uint8_t>& bytes);

private:
    kv::platform::UniqueModule m_module;
    IMachineCtrlIF* m_pInstance = nullptr;
};

}  // namespace kv::oakridge
