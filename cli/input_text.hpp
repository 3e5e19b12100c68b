#pragma once
// Text and paths as they enter the tool. Inputs are UTF-8 on the command line and on standard
// input, Windows-1252 inside the system: an input that is no UTF-8, or that holds a character
// the code page lacks, is refused with its reason, never turned into "?" behind the caller's
// back (a "?" in an identity code or a name is another input than the one given).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kr::cli {

// The longest input line (or argument) a command takes, in bytes without its line end. No
// account, code, reference or expression comes near it; the limit keeps the memory of a batch
// bounded when a stream has no line ends at all.
inline constexpr std::size_t kPisinRivi = 65536;

// Why a UTF-8 text has no Windows-1252 form.
struct MerkkiPulma {
    bool eiUtf8;           // malformed UTF-8 at byte kohta
    std::size_t kohta;     // the byte where the character begins (0-based)
    std::size_t pituus;    // its length in bytes
    char32_t merkki;       // the character (when it is UTF-8)
};

// The code point of the UTF-8 sequence at i, and i past it; -1 for a malformed sequence (an
// overlong form, a surrogate, a stray continuation byte, a cut sequence), i unchanged.
long lueUtf8(std::string_view s, std::size_t& i) noexcept;

// The Windows-1252 text of a UTF-8 text into ansi; on failure the first character that has no
// form (ansi is then unspecified).
std::optional<MerkkiPulma> ansiksi(std::string_view utf8, std::string& ansi);

// "not UTF-8 (the byte 0xF6 at byte 3)", "U+6F22 '漢' has no Windows-1252 form".
std::string kuvaa(const MerkkiPulma& p, std::string_view utf8);

// "U+6F22 '漢'": a character as people recognise it in a message.
std::string merkinNimi(char32_t merkki, std::string_view utf8);

// A path given to the tool as the host's path. The family's Windows form works as it does in
// the library: a backslash separates folders and a drive letter ("c:\laskut") is the folder it
// maps to (platform::files::HostPath); a relative path is the starting folder's, made absolute
// now, because a routine's report may later make the data folder the current one. The names
// keep the host's own bytes, so a folder whose name Windows-1252 cannot hold is found too.
std::filesystem::path isannanPolku(std::string_view utf8);

}  // namespace kr::cli
