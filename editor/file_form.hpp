#pragma once
// The form of a document file: its encoding and its line breaks, found when it is read and kept
// when it is written, so that a file's bytes change only where its user changed the text.
//
// The family's own files are Windows-1252 ("ANSI") with CR LF breaks and read exactly as ever.
// A UTF-8 byte-order mark, or text that is valid UTF-8 and holds at least one multi-byte
// sequence, reads as UTF-8; a UTF-16 byte-order mark as UTF-16. The document then holds UTF-8
// (without the mark; UTF-16 converted) and is written back in its own encoding. A file that is
// not valid in the form it seems to have reads as Windows-1252 bytes, as ever.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/search.hpp"

namespace kr::editor {

enum class Merkisto { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct Tiedostomuoto {
    Merkisto merkisto = Merkisto::Ansi;
    // The break a line the user adds gets: the file's first break ("\r\n", "\n" or "\r"),
    // CR LF for a file without one.
    std::string rivinvaihto = "\r\n";
    // The file's lines end in more than one form (each keeps its own).
    bool sekalaiset = false;
    bool operator==(const Tiedostomuoto&) const = default;
};

// The names the status line and the save dialog give.
std::string merkistonNimi(Merkisto m);
std::string rivinvaihdonNimi(const Tiedostomuoto& m);
// "ANSI, Windows (CR LF)" and the like.
std::string muodonNimi(const Tiedostomuoto& m);

// Whether a document in this encoding holds UTF-8 (every encoding but ANSI).
inline bool onUtf8(Merkisto m) { return m != Merkisto::Ansi; }

// The encoding a byte-order mark at the start of a file names, and the mark's length; none
// for a file without one.
struct Merkki {
    Merkisto merkisto = Merkisto::Ansi;
    std::size_t pituus = 0;
};
Merkki tavujarjestysmerkki(std::string_view alku);
// The bytes of an encoding's byte-order mark ("" for ANSI and UTF-8 without one).
std::string_view merkinTavut(Merkisto m);

// Whether bytes are valid UTF-8, and whether they hold a multi-byte sequence. Checked where
// the text lies, in its pieces (a sequence may run across the joint).
struct Utf8Tarkistus {
    bool kelvollinen = true;
    bool monitavuisia = false;
};
Utf8Tarkistus tarkistaUtf8(Palat teksti);
// The same a byte at a time (what the fast form is checked against).
Utf8Tarkistus tarkistaUtf8Tavuittain(Palat teksti);

// UTF-16 bytes (without their mark) as UTF-8; nothing when they are not valid UTF-16 (an odd
// length, a lone surrogate).
std::optional<std::string> utf16ToUtf8(std::string_view tavut, bool isoPaaEnsin);
// UTF-8 as UTF-16 bytes.
std::string utf8ToUtf16(std::string_view utf8, bool isoPaaEnsin);

// The line breaks of a text: its first break's form, and whether others differ.
Tiedostomuoto rivinvaihdot(Palat teksti, Merkisto merkisto);

// What a save writes after the text: the document's own line break when the text ends without
// a break of any form and is not empty; nothing otherwise (a document read and saved again
// keeps its bytes).
std::string_view tallennuksenLoppu(std::string_view teksti, const Tiedostomuoto& m);

// The whole text with every line break in the form `rivinvaihto`.
std::string vaihdaRivinvaihdot(std::string_view teksti, std::string_view rivinvaihto);

// The first character of a UTF-8 text that Windows-1252 lacks, as UTF-8; empty when it has none.
std::string ensimmainenVieras(std::string_view utf8);

// "U+03A9" for a character given as UTF-8.
std::string koodipiste(std::string_view utf8);
// The length in bytes of the case-insensitive occurrence of `haettava` at byte `kohta`.
std::int64_t osumanPituus(std::string_view teksti, std::int64_t kohta, std::string_view haettava);

// Where the caret is in a text, every break form a line end (CR LF one break).
Sijainti sijainti(std::string_view teksti, std::int64_t caret, bool utf8);

// Case-insensitive search in UTF-8 text: the 0-based byte position of the first occurrence of
// `haettava` at or after `alusta`, -1 when none. Letters compare by their lower-case forms
// (Latin, Greek and Cyrillic letters).
std::int64_t etsiUtf8(std::string_view teksti, std::string_view haettava, std::int64_t alusta);
// The last occurrence that ends at or before `loppuun`, -1 when none.
std::int64_t etsiUtf8Taakse(std::string_view teksti, std::string_view haettava, std::int64_t loppuun);

}  // namespace kr::editor
