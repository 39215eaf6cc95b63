// Control exports of the gray-adjustment and calibration stand-ins (layers/rendering/standins),
// found by name with GetProcAddress: what band output called, in order, and results to inject.
#pragma once

extern "C" {
// Forgets the calls and the injected results.
void KvStandInReset(void);
// From now on the entry of `ordinal` returns `result` (0: success).
void KvStandInInject(int ordinal, int result);
// The calls so far as text, "ordinal[ detail]" separated by ';' (e.g. "7 C:\a.dat;1;2 1536;3"),
// copied into out (capacity bytes with the terminator); its full length.
int KvStandInCalls(char* out, int capacity);
}

typedef void (*KvStandInResetFn)(void);
typedef void (*KvStandInInjectFn)(int ordinal, int result);
typedef int (*KvStandInCallsFn)(char* out, int capacity);
