// The HardSID card list is a text file in the user's configuration folder,
// edited by hand: every card's name is made from it.
#include <cstdint>
#include <string>

#include "sound/hardsid_card.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int card = 0; card < HardSidCard::maxCards; card++) HardSidCard::cardNameFromList(text.c_str(), card);
    return 0;
}
