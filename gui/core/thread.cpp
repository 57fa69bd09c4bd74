#include "gui/core/thread.h"

#include "gui/core/runtime.h"

bool AfxBeginThread(AFX_THREADPROC proc, void* param, int priority, UINT /*stackSize*/,
                    UINT /*createFlags*/, void* /*securityAttributes*/) {
    if (proc == nullptr) return false;
    return velstro::gui::CurrentBackend().StartWorker(proc, param, priority);
}
