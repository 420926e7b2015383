#pragma once
// The stage of the plug-in's in-process tests: the program-wide objects a
// loaded library has, and a registry of the test's own, fresh before each
// test and emptied after it.

#include <gtest/gtest.h>

#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "platform/win32/base/registry_testing.h"

namespace testsupport {

class PluginProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(buildGlobalObjects());
        applicationObject().build();
        plat::win32::testing::resetRegistry();
        (void)plat::win32::testing::registry();
    }
    void TearDown() override {
        plat::win32::testing::resetRegistry();
        applicationObject().destroy();
        destroyGlobalObjects();
    }
};

}  // namespace testsupport
