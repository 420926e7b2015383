#include "common/SceneDescription/base/qx_math.h"
#include "common/SceneDescription/base/qx_node_pool.h"

#include <gtest/gtest.h>

namespace {

TEST(NodePoolList, InitChainsEveryNodeAsFreeAndClearsTheRecord) {
    QXUT::NodePoolRecord<int> record;
    record.extra[5] = 7;
    record.list.count = 3;
    record.init();
    EXPECT_EQ(record.list.count, 0);
    EXPECT_EQ(record.list.first, record.list.sentinel);
    EXPECT_EQ(record.list.last, record.list.sentinel);
    EXPECT_EQ(record.list.freeHead, 0);
    for (int i = 0; i < 34; ++i) EXPECT_EQ(record.list.nodes[i].next, i + 1);
    EXPECT_EQ(record.list.nodes[34].next, record.list.sentinel);
    EXPECT_EQ(record.extra[5], 0);
    for (int i = 0; i < 35; ++i) ASSERT_TRUE(record.list.pushBack(i));
    EXPECT_FALSE(record.list.pushBack(35));
    EXPECT_EQ(record.list.count, 35);
}

}  // namespace

namespace {

TEST(QXBytes, FillAndCopy) {
    unsigned char a[8] = {}, b[8];
    QXUT::fillBytes(a, 0x5A, 5);
    EXPECT_EQ(a[4], 0x5A);
    EXPECT_EQ(a[5], 0);
    QXUT::copyBytes(b, a, 8);
    EXPECT_EQ(b[0], 0x5A);
    EXPECT_EQ(b[7], 0);
    QXUT::fillBytes(nullptr, 1, 0);
}

}  // namespace
