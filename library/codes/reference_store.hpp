#pragma once
// The per-year store of the reference number the taxpayer uses for self-assessed taxes: one
// database file at the caller's path with the table Viitteet (Vuosi, Viitenumero), both text.
#include <cstdint>
#include <string>
#include <string_view>

namespace kr {

// The reference stored for the year. A year without a row of its own gets the latest stored
// year's reference (nothing is written); an empty store asks the user and stores the answer,
// an empty one too. A missing file is created first. The database is closed on return.
std::string fe_ViitenumeroVuodelle(std::int16_t vuosi, std::string_view polku);
// Creates a new store at the path; an existing file is reported and left alone.
void se_LuoViitetietokanta(std::string_view polku);

}  // namespace kr
