// The banner line, assembled from character codes so that it never stands
// as one text in the program.
#pragma once

#include <string>

namespace sequence {

// "VE-REVO 1.1" and what the program does, on one line.
std::string BannerText();

}  // namespace sequence
