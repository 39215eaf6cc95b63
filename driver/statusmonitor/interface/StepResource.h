// The trouble-shooting step resource of the UI resource module: a 16-bit page count N, N page
// records of four 16-bit values (string id of the page text, number of images, id of the first
// image, flags) and the window title, zero-terminated text in the ANSI code page. Read only
// within the resource's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StepPage {
    uint16_t textId = 0;
    uint16_t images = 0;
    uint16_t firstImage = 0;
    uint16_t flags = 0;
};

struct StepResource {
    std::vector<StepPage> pages;
    std::string title;  // ANSI code page bytes
};

// False for a resource under 2 bytes or one whose pages pass its end. A title without its zero
// ends with the resource.
bool ReadStepResource(const uint8_t* data, size_t size, StepResource& out);

// The buttons a page's flags ask for.
struct StepButtons {
    bool nextShown = false;     // bit 1: the next button shown and enabled (wins over bit 0)
    bool closeAsNext = false;   // bit 0: the close button takes the next button's place
    bool backEnabled = false;   // bit 2
    bool extraShown = false;    // bit 3: the extra button shown and enabled
};
StepButtons StepButtonsOf(uint16_t flags);
