// The menu's links to the program's own objects (machine, image handler,
// keys, hotkeys, session, display and configuration).
#pragma once

class MenuLinks;
class MenuDeviceLinks;
enum class MenuSetting : int;

// menu_links.cpp
// The one set of links; every call reaches the objects the running session made.
MenuLinks& programMenuLinks();

// menu_device_links.cpp
// The display, sound output and input handler as the settings pages reach them.
MenuDeviceLinks& programDeviceLinks();
// The configuration field of a device or settings page key.
int& deviceSetting(MenuSetting key);
