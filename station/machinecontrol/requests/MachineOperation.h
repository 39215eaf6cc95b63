// Request handler of class 1: makes the printer do something or changes one of its settings
// (reset, nozzle checks, cleanings, clock, bidirectional adjustment, paper feed, media table,
// heater). None of its requests has an output value.
#pragma once

#include "station/machinecontrol/MachineRequest.h"

#include <cstdint>
#include <memory>

class CMachineOperation : public CMachineRequest {
public:
    int Request(uint32_t id, const CMCVariant& in, CMCVariant& out) override;

private:
    int OnSetTime(const CMCVariant& in);
    int NozzleCheck(int selector);
    int OnNozzleCheck(const CMCVariant& in);
    int HeadCleaning(int selector);
    int OnHeadCleaning(const CMCVariant& in);
    int OnSetBiD(const CMCVariant& in);
    int OnSetPaperFeed(const CMCVariant& in);
    int OnSetMediaTable(const CMCVariant& in);
    int OnSetHeater(bool on);
    int SendRemoteBytes(const uint8_t* bytes, size_t length);
};
