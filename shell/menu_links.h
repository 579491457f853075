// The menu's links to the program's own objects (machine, image handler,
// keys, hotkeys, session, display and configuration).
#pragma once

class MenuLinks;

// menu_links.cpp
// The one set of links; every call reaches the objects the running session made.
MenuLinks& programMenuLinks();
