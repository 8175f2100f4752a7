#include "backends/common/late_wake.h"

#include <algorithm>

std::int64_t EarlyWakeNs(const LateWake& late, std::int64_t deadlineNs) {
    return deadlineNs - late.LateNs;
}

void NoteWake(LateWake& late, std::int64_t askedNs, std::int64_t wokeNs) {
    const std::int64_t lateNs = wokeNs - askedNs;
    if (lateNs > late.LateNs)
        late.LateNs += LateWakeStepUpNs;
    else if (lateNs < late.LateNs)
        late.LateNs -= LateWakeStepDownNs;
    late.LateNs = std::clamp<std::int64_t>(late.LateNs, 0, LateWakeMostNs);
}
