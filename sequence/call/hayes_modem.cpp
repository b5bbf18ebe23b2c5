// The Hayes command set and its verbal result words.
#include "hayes_modem.h"

namespace sequence {

Modem HayesModem() {
    return Modem{
        .dial_command = "ATDT",
        .escape = "+++",
        .hang_up = "ATH",
        // "=" of the S registers, and &F, \N, %C, +++, S0? of the extended commands.
        .command_characters = "=&\\%+?",
        // Hayes modems spell result 6 "NO DIALTONE", others "NO DIAL TONE". CONNECT may be followed by the speed.
        .result_words =
            {
                {"OK", ModemResult::kOk},
                {"ERROR", ModemResult::kError},
                {"CONNECT", ModemResult::kConnect, true},
                {"BUSY", ModemResult::kBusy},
                {"NO CARRIER", ModemResult::kNoCarrier},
                {"NO DIALTONE", ModemResult::kNoDialTone},
                {"NO DIAL TONE", ModemResult::kNoDialTone},
            },
    };
}

}  // namespace sequence
