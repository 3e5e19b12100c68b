#pragma once
// The Finnish banking-day calendar of the payment programs: why a date is no banking day, and
// the question whether to pay on such a day anyway.
//
// Weekends come first ("lauantai", "sunnuntai"); on Monday to Friday the fixed holidays and
// the movable ones (Good Friday, Easter Monday and Ascension Day from the Gregorian Easter,
// Midsummer Eve as the Friday from 19 to 25 June) of any year; before 1955 the holidays the law
// then kept on their dates (Midsummer Eve and Day on 23 and 24 June, All Saints' Day on
// 1 November, the Annunciation on 25 March). A text that is not a date is
// reported as an error (type mismatch): the reason is then "" and the question's answer
// false, so such a text is never paid on without a word.
#include <string>
#include <string_view>

namespace kr {

// "" for a banking day, otherwise the reason in lower case ("juhannusaatto").
std::string SEPA_PankkipaivattomyydenSyy(std::string_view pvm);
// True to go on with the date: at once for a banking day, otherwise the user's Yes to
// "<date> on <reason>, joka ei ehkä ole pankkipäivä Suomessa." / "Maksetaanko silti
// silloin?" (No is the default button).
bool SEPA_PankkipaivallaJatketaanko(std::string_view pvm);

}  // namespace kr
