#include "driver/statusmonitor/interface/StmContext.h"

CStmContext& StmContext() {
    static CStmContext context;
    return context;
}
