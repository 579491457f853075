#include "shell/multi_play.h"

#include "shell/host_services.h"

MultiPlay::MultiPlay() = default;
MultiPlay::~MultiPlay() = default;

void MultiPlay::start(int, const char*, const char*, int) {
    setStatusText("MultiPlay is not available in this build");
}
