#pragma once
// Helpers of the trajectory tests: an allocator with a budget, a payload
// builder that puts fields bit by bit, and conversions between records and
// vectors of points.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/trajectory.h"

// Hands out at most `budget` items in total (negative: no limit).
template <typename T>
class BudgetAllocator : public C_VCDAllocator<T> {
public:
    using Item = typename C_VCDAllocator<T>::Item;
    explicit BudgetAllocator(long budget = -1) : budget_(budget) {}
    Item* allocateItem() override {
        if (budget_ == 0) return nullptr;
        if (budget_ > 0) --budget_;
        ++inUse_;
        return inner_.allocateItem();
    }
    void freeItem(Item* item) override {
        if (item == nullptr) return;
        --inUse_;
        inner_.freeItem(item);
    }
    bool ownsItem(const Item*) const override { return true; }
    void setBudget(long budget) { budget_ = budget; }
    long inUse() const { return inUse_; }

private:
    C_VCDDynamicListAllocator<T> inner_;
    long budget_;
    long inUse_ = 0;
};

using PointAllocator = BudgetAllocator<C_VCDTrajectoryControlPoint>;
using FacePointAllocator = BudgetAllocator<C_VCDFaceTrajectoryControlPoint>;

// Payload built field by field, most significant bit first.
class PayloadBuilder {
public:
    PayloadBuilder& bits(std::uint32_t value, std::uint32_t n) {
        fields_.emplace_back(value, n);
        return *this;
    }
    PayloadBuilder& bit(bool value) { return bits(value ? 1 : 0, 1); }
    // The bytes, the last one padded with 1-bits.
    std::vector<std::uint8_t> bytes() const {
        std::uint64_t total = 0;
        for (const auto& f : fields_) total += f.second;
        std::vector<std::uint8_t> out((total + 7) / 8);
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        for (const auto& f : fields_) {
            EXPECT_TRUE(w.putBitsMasked(f.first, f.second));
        }
        EXPECT_TRUE(w.padToByte(true));
        return out;
    }

private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fields_;
};

template <typename Record>
std::vector<typename Record::PointType> pointsOf(const Record& record) {
    std::vector<typename Record::PointType> out;
    for (const auto* item = record.points.head; item != nullptr; item = item->next) out.push_back(item->value);
    return out;
}

template <typename Record>
void setPoints(Record& record, const std::vector<typename Record::PointType>& points) {
    record.points.clear();
    for (const auto& p : points) {
        EXPECT_TRUE(record.points.push_back(p));
    }
}

// Appends a point at each of the times to both forms, all else zero.
template <typename Times>
void pushTimes(C_VCDTrajectory& trajectory, C_VCDFaceTrajectory& face, const Times& times) {
    for (auto time : times) {
        C_VCDTrajectoryControlPoint p;
        p.time = time;
        EXPECT_TRUE(trajectory.points.push_back(p));
        C_VCDFaceTrajectoryControlPoint f;
        f.time = time;
        EXPECT_TRUE(face.points.push_back(f));
    }
}

inline BitReader readerOver(const std::vector<std::uint8_t>& bytes) {
    return BitReader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
