#include "gunwale_ui/alarms/alarm_info.h"

#include "common/foundation/trace_log.h"

void AlarmInfoQueue::push(const AlarmInfo& info) {
    // The host may never fetch them; a stream that runs for weeks must not
    // grow the queue without end.
    if (queue_.size() >= kMaxRecords) {
        traceLogLine("alarm queue full, oldest record dropped\n");
        queue_.pop_front();
    }
    queue_.push_back(info);
}

AlarmInfo AlarmInfoQueue::pop() {
    if (queue_.empty()) return AlarmInfo();
    AlarmInfo front = std::move(queue_.front());
    queue_.pop_front();
    return front;
}

AlarmInfo AlarmInfoQueue::front() const { return queue_.empty() ? AlarmInfo() : queue_.front(); }

void AlarmInfoQueue::clear() {
    while (!queue_.empty()) queue_.pop_back();
    std::deque<AlarmInfo>().swap(queue_);
}
