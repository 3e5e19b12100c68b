#pragma once
// Printing a multi-line text on the current printer, as the problem dialog prints a report.
#include <string_view>

namespace kr {

// Prints the text (lines separated by CR LF) as one print job: Times New Roman 12 between
// margins of 1.5 cm and 1 cm, lines too wide for the page wrapped at blanks with their leading
// blanks carried on. A word wider than the page is broken where the page ends. The print layer
// continues on a new page when the page is full. Errors go to the caller.
void se_TulostaTeksti(std::string_view teksti);

}  // namespace kr
