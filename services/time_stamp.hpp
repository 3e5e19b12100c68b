#pragma once
// Time stamps of visits to a company: "aikleima.oma" in the company folder holds one row per
// visit, written when the visit starts and completed when it ends.
//
// The company folder is shared by every workstation, so the database may be held by another
// program for a while. A stamp therefore never waits on the program's own thread: the caller
// reads what the stamp needs (the clock, the program code, the employee name) and hands it to
// the stamp writer, which writes the stamps in order, each in one transaction that waits a few
// seconds for the database. A stamp that still cannot be written leaves an entry in the error
// log "virhelog.txt" (never a dialog: the user is not there to help).
#include <chrono>
#include <string>
#include <string_view>

namespace kr {

// what == "alkoi" stamps the start of a visit (a new row, kept as the visit's until the next
// start); anything else stamps the end on that row. An end without a start in this run does
// nothing, and so does a start once the program has ended.
void se_Aikaleima(std::string_view yritys, std::string_view hakemisto, std::string_view mita);

// The employee-name file "ttnimi.oma" in the family's common folder on the user-specific drive;
// "" after a reported failure.
std::string fe_AikaleimaTyontekijanNimitiedosto();

// Waits until every stamp given so far is written, or logged as not written.
void se_AikaleimaOdota();

// The end of the program (and of a test's run): the stamps still on their way are written
// first, waiting at most as long as they may wait for the database; those that are not written
// by then are logged. The visit is forgotten, so a later end stamp does nothing.
void se_AikaleimaSulje();

// How long one stamp may wait for a database another program holds (5 seconds unless set).
void asetaAikaleimanOdotus(std::chrono::milliseconds odotus);

}  // namespace kr
