/*
 * Appends a copy of what a callback delivers to one of five vectors, one per kind of callback.
 * Order is kept within a vector, but nothing relates entries of different vectors. An alarm text's
 * time arrives as a separate argument, so it is stored beside its record. Call clear() between
 * searches to reuse one recorder; otherwise results accumulate.
 */
#pragma once
// A forensic search callback that keeps every record it is handed.

#include <cstdint>
#include <string>
#include <vector>

#include "common/share/rule_engine/forensic/forensic_collectors.h"

struct ForensicRecorder final : C_ForensicSearchCbIfc {
    struct AlarmText {
        C_FSAlarmTextRecord record;
        Time64 time;
    };

    void onObjectAlarm(const C_FSObjectAlarmRecord& record) override { alarms.push_back(record); }
    void onTextEvent(const C_FSTextEventRecord& record) override { texts.push_back(record); }
    void onAlarmTextEvent(const C_FSAlarmTextRecord& record, Time64 time) override {
        alarmTexts.push_back({record, time});
    }
    void onStatus(const C_FSStatusRecord& record) override { statuses.push_back(record); }
    void onProgress(std::uint32_t seconds) override { progress.push_back(seconds); }

    void clear() {
        alarms.clear();
        texts.clear();
        alarmTexts.clear();
        statuses.clear();
        progress.clear();
    }

    std::vector<C_FSObjectAlarmRecord> alarms;
    std::vector<C_FSTextEventRecord> texts;
    std::vector<AlarmText> alarmTexts;
    std::vector<C_FSStatusRecord> statuses;
    std::vector<std::uint32_t> progress;
};
