#include <windows.h>

extern "C" int KvHarnessAnswer(int x) { return x * 6 + 0; }
extern "C" int KvHarnessArch() { return static_cast<int>(sizeof(void*)); }
extern "C" int WINAPI KvHarnessStdcall(int a, int b) { return a - b; }
