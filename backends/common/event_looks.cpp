/*
 * LookDue records nothing itself: after a wait, every look stays due until the caller reports one
 * through NoteLook.
 */
#include "backends/common/event_looks.h"

bool LookDue(const EventLooks& looks, std::int64_t nowNs) {
    return looks.WaitedSince || nowNs - looks.LastLookNs >= LookAgainAfterNs;
}

void NoteLook(EventLooks& looks, std::int64_t nowNs) {
    looks.WaitedSince = false;
    looks.LastLookNs = nowNs;
}

void NoteWait(EventLooks& looks) {
    looks.WaitedSince = true;
}
