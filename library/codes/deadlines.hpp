#pragma once
// Deadline rules of the task lists: the short rule text attached to a task phase from which
// its due date is worked out, and the five-character date of some transfer files.
//
// Rule keywords are lower case and case-sensitive: "nyt" (today), "ed" (the previous phase),
// "et" (a named phase), "mp" (the due date), the weekdays "ma" ... "su" and the day "31".
// Dates are date values (whole days since 30.12.1899, see text/vb.hpp); "today" is the date
// of platform::Now().
//
// Every routine takes any text, traps its own failures (reported, then the result listed
// with each) and never raises. The only message a user sees besides a report is the sign
// message of fe_MaaraAikaSaannosta.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/database.hpp"

namespace kr {

// The due date of a phase from its rule, as a short date text ("27.3.2024"); "" after a
// failure. kuukausi and vuosi are the current month and year.
//
// "nyt+N" / "nyt-N": today moved by N days. "ed+N" / "ed-N": the date of the previous phase
// (the last record whose Vaihenumero is vaihenumero - 1) moved by N days, "et+N" / "et-N" the
// same for the phase nimettyVaihe; today when vaihenumero is Null or no record matches. The
// record's Tavoitepäivä is used when tavoitepaiva is non-zero, its Määräpäivä otherwise. Any
// other sign after the keyword shows a message and gives the base date unchanged.
// Otherwise the rule is "day.month.year": the year is always the current year moved by
// "+N" / "-N" in its field; a month field that reads as a positive number is that month,
// else the current month moved by "+N" / "-N"; a day field of "31", 0 or a word is the last
// day of the month.
//
// vaiheet is the caller's open record set of phases (fields Vaihenumero, Tavoitepäivä,
// Määräpäivä); it is only searched, and the search moves its current record. It may be null
// when no rule can need it.
std::string fe_MaaraAikaSaannosta(std::string_view saanto, std::string_view kuukausi, std::string_view vuosi,
                                  platform::db::Recordset* vaiheet, const platform::db::Value& vaihenumero,
                                  std::int16_t tavoitepaiva, const platform::db::Value& nimettyVaihe);

// The first day on or after alku that falls on the rule's weekday ("ma" ... "su"). "ma1"
// asks for an odd ISO week and "ma2" for an even one: a day in the wrong week moves on by
// one week. A rule whose weekday or kind is not one of these is reported and gives 0.
std::int64_t fe_MaaraAikaViikkoSaannosta(std::string_view saanto, std::int64_t alku);
// As fe_MaaraAikaViikkoSaannosta, but "ma1" and "ma2" both give that day three weeks later.
std::int64_t fe_MaaraAika3ViikkoSaannosta(std::string_view saanto, std::int64_t alku);

// "mp+N", "mp N": the due date N days later; "mp-N": N days earlier (N from the fourth
// character on, a 16-bit integer). A rule not beginning with "mp" leaves the due date as it
// is. 0 after a failure.
std::int64_t fe_MaaraAikaMaarapaivasta(std::string_view saanto, std::int64_t maarapaiva);

// "15.3.2024" -> "15034": day and month as two digits and the last character of the text.
// "" after a failure (a day or month that is not a number).
std::string fe_5pvm(std::string_view pvm);

// True when the date falls in June 2011 or later (the due-date rule of reverse-charge VAT on
// construction services); a text that is not a date is reported and gives false.
bool OnkoRakPalvKaannAlvErapaiva(std::string_view pvm);

}  // namespace kr
