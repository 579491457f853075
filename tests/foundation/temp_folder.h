// The test folder helpers moved to tests/support; this name stays for the
// tests that still include it here.
#pragma once
#include "tests/support/temp_folder.h"
