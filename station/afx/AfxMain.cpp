// The entry of a GUI program on the framework: link kv_afx_main and define the one static
// application object in the program.
#include "station/afx/AfxApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow) {
    return AfxWinMain(instance, previous, cmdLine, cmdShow);
}
