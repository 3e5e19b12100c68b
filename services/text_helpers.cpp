#include "services/text_helpers.hpp"

#include "services/errors.hpp"
#include "text/vb.hpp"

namespace kr {

std::int64_t fe_cposr(std::string_view text, std::string_view sought) {
    return trapped(9002, "euro", "fe_cposr", std::int64_t{0}, [&]() -> std::int64_t {
        // The last start of an occurrence; an empty sought text is found at every position,
        // the last being the text's length (1 for an empty text).
        if (sought.empty()) return text.empty() ? 1 : static_cast<std::int64_t>(text.size());
        std::size_t p = text.rfind(sought);
        return p == std::string_view::npos ? 0 : static_cast<std::int64_t>(p) + 1;
    });
}

std::int64_t fe_EsiintymiaKpl(std::string_view text, std::string_view sought) {
    if (sought.empty()) return 0;
    std::int64_t count = 0;
    for (std::size_t p = text.find(sought); p != std::string_view::npos; p = text.find(sought, p + 1)) ++count;
    return count;
}

std::string va(std::string_view text, std::int64_t width) {
    if (width <= 0) return {};
    auto w = static_cast<std::size_t>(width);
    std::string out(text.substr(0, w));
    out.resize(w, ' ');
    return out;
}

}  // namespace kr
