#pragma once
// Remote support: the client "etatuki.exe" is started through a batch file that first stops
// every other copy of the remote-control program, so that the support staff's connection
// reaches this one.
#include <string>

namespace kr {

// Writes "kuvero-etatuki.bat" in the program folder and runs it. Where this system cannot run
// a batch file the user is told what was written and why it does not run.
void sremo_KaynnistaAsenna();

// The client the batch file starts, found as the family looks for it; "" when there is none.
std::string sremo_Asiakas();

}  // namespace kr
