#pragma once
// The start-up checks of the family's programs: a program path that cannot be used, a date
// form other than day.month.year, and the name of the Windows version for reports.
#include <string>

namespace kr {

// True when the program path cannot be used (a network path without a drive letter); the
// message has then been shown and the program stops its start.
bool OnkoVirheitaKaynnistyksessa();
// True when today's date, as the system writes it, holds exactly two "."; otherwise says so.
bool fe_OnkoWindowsinPaivamaaramuotoSuomalainen();
// Shows the date-format advice when the system's short date is not d.m.yyyy or dd.mm.yyyy.
void se_TarkistaPaivamaaramuoto();
// The Windows version's name, or "Ei pystytty tunnistamaan Windows-versiota".
std::string GetWindowsVersion();
// The version number major.minor in the system's number form; empty without a version.
std::string fe_WindowsVersionumero();
// True on a Windows older than NT.
bool fe_OnkoVanhaWindows();

}  // namespace kr
