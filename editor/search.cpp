#include "editor/search.hpp"

#include <algorithm>

#include "services/text_helpers.hpp"
#include "text/vb.hpp"

namespace kr::editor {

std::int64_t etsiSeuraava(std::string_view text, std::string_view sought, std::int64_t selStart,
                          std::int64_t selLength, bool matchCase) {
    const auto compare = matchCase ? vb::Compare::Binary : vb::Compare::Text;
    const std::int64_t start = selStart + selLength + 1;
    std::int64_t pos = vb::InStr(start, text, sought, compare);
    if (pos == 0) pos = vb::InStr(1, text, sought, compare);
    return pos;
}

std::int64_t etsiEdellinen(std::string_view text, std::string_view sought, std::int64_t caret, bool matchCase) {
    const auto compare = matchCase ? vb::Compare::Binary : vb::Compare::Text;
    // The last occurrence that lies wholly inside the text before the caret.
    auto lastIn = [&](std::string_view s) -> std::int64_t {
        if (sought.empty()) return s.empty() ? 1 : static_cast<std::int64_t>(s.size());
        return s.size() < sought.size() ? 0 : vb::InStrRev(s, sought, -1, compare);
    };
    std::string_view head = text.substr(0, static_cast<std::size_t>(std::clamp<std::int64_t>(caret, 0, text.size())));
    std::int64_t pos = lastIn(head);
    if (pos == 0) pos = lastIn(text);
    return pos;
}

std::string tilarivi(std::string_view text, std::int64_t caret, std::string_view polku, bool muutettu,
                     std::string_view tila) {
    const std::int64_t c = caret + 1;
    const std::string_view first = text.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(c, text.size())));
    const std::int64_t row = 1 + std::count(first.begin(), first.end(), '\n');
    const std::int64_t rows = 1 + std::count(text.begin(), text.end(), '\n');
    const std::size_t lastLf = first.rfind('\n');
    const std::int64_t column = c - (lastLf == std::string_view::npos ? 0 : static_cast<std::int64_t>(lastLf) + 1);
    std::string s = va("Rivi " + vb::CStr(row) + "/" + vb::CStr(rows) + ", Sarake " + vb::CStr(column), 24);
    s += " Tiedosto:";
    s += polku;
    if (muutettu) s += " (tallettamattomia muutoksia)";
    s += "   ";
    s += tila;
    return s;
}

std::string tilariviSuuri(std::int64_t caret, std::string_view polku, std::string_view tila) {
    return va("pos: " + vb::CStr(caret + 1), 24) + " Tiedosto:" + std::string(polku) + "   " + std::string(tila);
}

}  // namespace kr::editor
