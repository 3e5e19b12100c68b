#pragma once
// Time stamps of visits to a company: "aikleima.oma" in the company folder holds one row per
// visit, written when the visit starts and completed when it ends.
#include <string>
#include <string_view>

namespace kr {

// what == "alkoi" stamps the start of a visit (a new row, kept open until the process ends);
// anything else stamps the end on the row this process started. Every error is ignored.
void se_Aikaleima(std::string_view yritys, std::string_view hakemisto, std::string_view mita);

// The employee-name file "ttnimi.oma" in the family's common folder on the user-specific drive;
// "" after a reported failure.
std::string fe_AikaleimaTyontekijanNimitiedosto();

// Closes the kept time-stamp database (the end of the process does the same).
void se_AikaleimaSulje();

}  // namespace kr
