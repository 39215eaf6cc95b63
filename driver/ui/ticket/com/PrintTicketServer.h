// The COM server of the print-ticket provider in Tavisk64.dll / Tavisk32.dll (Windows builds):
// the exports DllGetClassObject, DllCanUnloadNow and DevQueryPrintEx.
#pragma once

#include "driver/ui/ticket/com/PrintTicketProviderApi.h"
#include "driver/ui/ticket/PtNamespaces.h"
