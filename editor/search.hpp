#pragma once
// Finding text and the status line of the editor window.
#include <cstdint>
#include <string>
#include <string_view>

namespace kr::editor {

// A text held in two pieces of memory, one after the other (the two sides of a text box's gap):
// searched where it lies, an occurrence may run from one piece into the other.
struct Palat {
    std::string_view alku, loppu;
    std::int64_t size() const { return static_cast<std::int64_t>(alku.size() + loppu.size()); }
};

// The 1-based position of the next occurrence after the selection, wrapping to the top;
// 0 when the text has none. Without matchCase, letters compare as the system's case-insensitive
// comparison does (Windows-1252 case pairs, ä Ä, ö Ö, å Å, š Š and the rest).
std::int64_t etsiSeuraava(Palat text, std::string_view sought, std::int64_t selStart, std::int64_t selLength,
                          bool matchCase);
inline std::int64_t etsiSeuraava(std::string_view text, std::string_view sought, std::int64_t selStart,
                                 std::int64_t selLength, bool matchCase) {
    return etsiSeuraava(Palat{text, {}}, sought, selStart, selLength, matchCase);
}
// The 1-based position of the last occurrence that ends before the caret, wrapping to the
// last one in the text; 0 when there is none.
std::int64_t etsiEdellinen(Palat text, std::string_view sought, std::int64_t caret, bool matchCase);
inline std::int64_t etsiEdellinen(std::string_view text, std::string_view sought, std::int64_t caret, bool matchCase) {
    return etsiEdellinen(Palat{text, {}}, sought, caret, matchCase);
}

// Texts of this length or more show only the caret position in the status line.
inline constexpr std::int64_t kSuuriTeksti = 65534;

// Where the caret is: its line (1-based), the lines, and its column (1-based, in characters).
struct Sijainti {
    std::int64_t rivi = 1, riveja = 1, sarake = 1;
};

// The status line for a text below kSuuriTeksti characters: the caret's place, the document's
// form ("ANSI, Windows (CR LF)"), its file, whether it has unsaved changes, the last action.
std::string tilarivi(const Sijainti& paikka, std::string_view muoto, std::string_view polku, bool muutettu,
                     std::string_view tila);
// The status line for a large text: the caret position only, and the form, file and action.
std::string tilariviSuuri(std::int64_t caret, std::string_view muoto, std::string_view polku, std::string_view tila);

}  // namespace kr::editor
