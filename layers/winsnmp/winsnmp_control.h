// Control interface of the WinSNMP stand-in (KvWinSnmp.dll): where an entity's requests go, and
// what the caller has not freed.
#pragma once

#include <windows.h>

extern "C" {

// The UDP port of the agent that every entity's requests go to in this process (161 until set):
// a test's agent listens on an unprivileged port of the loopback address.
void KvWinSnmpSetAgentPort(WORD port);
// Handles (sessions, entities, contexts, PDUs, binding lists) and descriptors (object ids and
// strings given out) not yet freed, requests sent, and SnmpStartup calls not yet cleaned up.
LONG KvWinSnmpLiveHandles(void);
LONG KvWinSnmpLiveDescriptors(void);
LONG KvWinSnmpSentCount(void);
LONG KvWinSnmpStartups(void);

}  // extern "C"
