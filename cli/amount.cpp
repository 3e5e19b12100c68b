#include "cli/amount.hpp"

#include <vector>

namespace kr::cli {

std::optional<std::int64_t> lueSentit(std::string_view s, std::string* reason) {
    auto fail = [&](const char* why) -> std::optional<std::int64_t> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    // Leading and trailing blanks are no part of the amount.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return fail("the amount is empty");

    // The decimal mark is the last "," or "." when there are both kinds, or the only one.
    std::size_t pilkkuja = 0, pisteita = 0;
    for (char c : s) {
        if (c == ',') ++pilkkuja;
        else if (c == '.') ++pisteita;
        else if (c != ' ' && (c < '0' || c > '9')) return fail("an amount has only digits and one decimal mark");
    }
    std::size_t desimaali = std::string_view::npos;
    char ryhmamerkki = ' ';
    if (pilkkuja && pisteita) {
        desimaali = s.find_last_of(",.");
        ryhmamerkki = s[desimaali] == ',' ? '.' : ',';
        if ((s[desimaali] == ',' ? pilkkuja : pisteita) != 1)
            return fail("an amount has one decimal mark");
    } else if (pilkkuja + pisteita == 1) {
        desimaali = s.find_first_of(",.");
    } else if (pilkkuja + pisteita > 1) {
        return fail("an amount has one decimal mark");
    }

    const std::string_view kokonaiset = s.substr(0, desimaali);
    const std::string_view desimaalit =
        desimaali == std::string_view::npos ? std::string_view() : s.substr(desimaali + 1);
    if (desimaalit.size() > 2) return fail("an amount has at most two decimals");
    for (char c : desimaalit)
        if (c < '0' || c > '9') return fail("the decimals of an amount are digits");
    if (desimaali != std::string_view::npos && desimaalit.empty()) return fail("the decimal mark has no decimals after it");

    // The whole part: digits, optionally in groups of three after the first group, the groups
    // parted by one space or by the other mark.
    std::vector<std::string_view> ryhmat;
    std::size_t alku = 0;
    for (std::size_t i = 0; i <= kokonaiset.size(); ++i) {
        if (i == kokonaiset.size() || kokonaiset[i] == ' ' || kokonaiset[i] == ryhmamerkki) {
            ryhmat.push_back(kokonaiset.substr(alku, i - alku));
            alku = i + 1;
        }
    }
    bool valilla = false, merkilla = false;
    for (char c : kokonaiset) {
        if (c == ' ') valilla = true;
        else if (c == ryhmamerkki && c != ' ') merkilla = true;
    }
    if (valilla && merkilla) return fail("the thousands of an amount are grouped one way");
    if (ryhmat.size() == 1 && ryhmat[0].empty()) return fail("an amount begins with a digit");
    for (std::size_t k = 0; k < ryhmat.size(); ++k) {
        if (ryhmat[k].empty() || (k > 0 && ryhmat[k].size() != 3) || (k == 0 && ryhmat.size() > 1 && ryhmat[k].size() > 3))
            return fail("the thousands of an amount are grouped by three");
    }

    std::int64_t sentit = 0;
    std::size_t numeroita = 0;
    for (std::string_view r : ryhmat)
        for (char c : r) {
            if (sentit == 0 && c == '0' && numeroita == 0) continue;  // leading zeros
            if (++numeroita > 15) return fail("the amount is too large");
            sentit = sentit * 10 + (c - '0');
        }
    sentit *= 100;
    if (desimaalit.size() >= 1) sentit += 10 * (desimaalit[0] - '0');
    if (desimaalit.size() == 2) sentit += desimaalit[1] - '0';
    return sentit;
}

}  // namespace kr::cli
