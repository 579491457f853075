#include "monitor/mc_monitor.h"

McMonitor::McMonitor() = default;
McMonitor::~McMonitor() = default;

void McMonitor::enter(int) { entries++; }
