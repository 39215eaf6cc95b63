// The roads of this binary: the build defines ZAMH_HAVE_STANDARD_ROAD / ZAMH_HAVE_METHOD7_ROAD
// when it links their libraries (see CMakeLists.txt); a road that is not built stays null and
// the frame answers with its status codes.
#include "driver/gd/halftone/zamh_roads.h"

const ZamhRoads* ZamhLinkedRoads() {
    static const ZamhRoads roads = {
#ifdef ZAMH_HAVE_STANDARD_ROAD
        &ZamhBuildStd, &ZamhHalftoneStd,
#else
        nullptr, nullptr,
#endif
#ifdef ZAMH_HAVE_METHOD7_ROAD
        &ZamhBuildMode7, &ZamhHalftoneMode7,
#else
        nullptr, nullptr,
#endif
    };
    return &roads;
}
