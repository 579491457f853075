// A key set defined on the menu's Keyset page moves the port it feeds: the
// page's binding reaches the input handler and the configuration's table.
#include <gtest/gtest.h>

#include "shell/globals.h"
#include "shell/menu_links.h"
#include "tests/menu/menu_fixture.h"
#include "tests/shell/input/input_fakes.h"

namespace {

TEST(MenuKeyset, ABindingFromTheKeysetPageMovesTheJoystick) {
    inputtest::Rig input;
    input.config.CONTROLPORT2 = PortJoystick;
    input.config.CONTROLPORT2MODE = 2;  // Key-Set 1
    gInputHandler = &input.handler;
    gConfiguration = &input.config;
    {
        menu_test::MenuRig menu;
        menu.links.deviceLinks = &programDeviceLinks();
        namespace K = MenuKey;
        // Fire button 1 is the ninth binding; Right Ctrl is pressed for it.
        std::vector<menu_test::Step> keys;
        for (int i = 0; i < 9; i++) keys.push_back(menu_test::key(K::Down));
        keys.push_back(menu_test::key(K::F1));
        keys.push_back(menu_test::key(0xE01D));
        std::vector<std::string> shown;
        keys.push_back(menu.keep(shown));
        keys.push_back(menu_test::key(K::Esc));
        menu.run(&MenuHandler::runKeysetPage, keys);
        EXPECT_EQ(shown[12], "   Fire button 1       Right Control");
    }
    gInputHandler = nullptr;
    gConfiguration = nullptr;
    EXPECT_EQ(input.handler.keySets[0][8], 0x11D);
    EXPECT_EQ(ConfigTables::keySets[0][8], 0x11D);
    EXPECT_EQ(input.handler.updateJoystickPorts(0xE01D), 1);
    EXPECT_EQ(input.links.joystick[1], JoyFire);
    ConfigTables::resetToDefaults();
}

}  // namespace
