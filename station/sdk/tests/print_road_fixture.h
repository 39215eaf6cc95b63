// The print fixture with the road on to the printer: the queue installed with the KV470 driver
// as the installer leaves it for printing (the driver's print modules beside its configuration
// module, the rendering module under the name the driver-information file gives it, the suite's
// module list and print-mode definition file in the test installation), so that a document the
// recording device context kept is played by the spooler's print processor
// (layers/printprocessor/spooled_document.h) through job control and the installed driver to the
// emulated KV470, which decodes it.
#pragma once

#include "station/sdk/tests/print_fixture.h"
#include "station/sdk/tests/print_road_kit.h"

#include <set>
#include <string>
#include <vector>

namespace sdktest {

// A photo of width x height pixels whose every pixel puts ink down: in colour a gradient over the
// primaries, in gray a ramp.
TestImage Photo(int width, int height, bool gray);

class SdkPrintRoad : public SdkPrint {
public:
    SdkPrintRoad() = default;
    void SetUp() override;
    void TearDown() override;

protected:
    explicit SdkPrintRoad(const std::wstring& driverName) : SdkPrint(driverName) {}

public:
    // One job through the printer object: the DEVMODE with the extended settings, each image
    // file a page; success once the job completed as printed.
    ::testing::AssertionResult PrintJob(const std::vector<uint8_t>& devmode, const QRMPrintSettingEX* settings,
                                        const std::vector<std::wstring>& images);
    // The queue's last recorded document played by the print processor, and what the printer
    // decoded of it.
    void PlayLastDocument(PrintedDocument* out);
    // The queue's DEVMODE as the driver's settings module gives it, in grayscale or colour.
    std::vector<uint8_t> JobDevmode(bool gray) const;
};

// The same over the KV470's standard driver by its own name, for the print manager's road.
class SdkPrintRoadStandardDriver : public SdkPrintRoad {
public:
    SdkPrintRoadStandardDriver() : SdkPrintRoad(kKv470StandardDriver) {}
};

}  // namespace sdktest
