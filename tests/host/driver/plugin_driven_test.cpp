// The driver on a plug-in instance in the host view: its ticks and input
// reach the instance through the view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"
#include "support/host/driver.h"
#include "support/host/plugin_host.h"

namespace {

TEST(PluginDriven, TicksAndInputOfTheScriptReachTheInstanceThroughTheView) {
    // The global objects come first, then the application, then the linked host; teardown runs the
    // other way round, with the inner block ending before the application and the global objects
    // go.
    ASSERT_TRUE(buildGlobalObjects());
    applicationObject().build();
    {
        pluginhost::LinkedHost linked(352, 288);
        pluginhost::HostView& view = linked.view;
        pluginhost::PluginHost& host = linked.host;
        auto* plugin = dynamic_cast<MOB::Plugin*>(host.plugin());
        ASSERT_NE(plugin, nullptr);
        host.show(view);
        // The spy is in place before the script runs, so the messages of every step are counted.
        plat::win32::testing::MessageSpy spy(view.window());
        pluginhost::Driver::Windows windows;
        windows.view = view.window();
        windows.image = &view.image();
        pluginhost::Driver driver(windows, {});
        std::string error;
        // The four ticks give a frame counter of 4, the click one button-down message and the key
        // step one key-down.
        ASSERT_TRUE(driver.run(pluginhost::readInputScript("tick 4\nclick 30 40\nkey f1\n").steps, &error)) << error;
        EXPECT_EQ(plugin->display().frameCounter, 4u);
        EXPECT_EQ(spy.count(WM_LBUTTONDOWN), 1u);
        EXPECT_EQ(spy.count(WM_KEYDOWN), 1u);
        // The instance is destroyed while the view still exists, and the pump handles what is
        // queued before the block ends.
        host.destroy();
        pluginhost::HostView::pumpUntilIdle();
    }
    applicationObject().destroy();
    destroyGlobalObjects();
}

}  // namespace
