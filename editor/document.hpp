#pragma once
// Document files: the filter name of an extension, reading a document and its final line break,
// and what the editor remembers of the text it last loaded or saved.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "editor/file_form.hpp"
#include "platform/forms.hpp"

namespace kr::editor {

// The filter name the open and save dialogs show for an extension.
std::string suodatinNimi(std::string_view extension);
// The bytes of a document, every one of them (a zero byte too). Only an ordinary file is
// read: a pipe or a device is refused at once, never waited on.
std::string lueTeksti(std::string_view path);
// The same document read straight into a text box's store, as its whole new text, in the form
// it has (file_form.hpp): the store gets the text, its encoding and the line break a new line
// takes; returns the form. A large document is held once, not read into one place and copied
// into another. The same checks and errors as lueTeksti; on an error the store keeps its text.
Tiedostomuoto lueTekstiLaatikkoon(std::string_view path, platform::TextStore& store);

// The XXH3-128 of the text a store holds (low and high halves), read where it lies.
std::pair<std::uint64_t, std::uint64_t> tekstinTiiviste(const platform::TextStore& store);

// The text as last loaded, saved, cleared or copied in, known without a copy of it: its state
// in the store's history, its length and a 128-bit hash of it (XXH3-128). A text whose edits
// are all undone is the same state again; a text edited back to the same bytes is recognised
// by its length and hash. This is a deliberate step away from comparing byte for byte, which
// would hold a second copy of every large document: two different texts of one length that
// share a 128-bit hash are not a case anyone meets.
class Tallennettu {
public:
    Tallennettu() { *this = std::string_view(); }
    // The text, given whole.
    Tallennettu& operator=(std::string_view text);
    // The text the store holds now, in its present state.
    void asetaNykyinen(const platform::TextStore& store);
    // Whether the store holds this text.
    bool vastaa(const platform::TextStore& store) const;
    bool operator==(std::string_view text) const;
    friend std::ostream& operator<<(std::ostream& out, const Tallennettu& t);

private:
    std::int64_t pituus_ = 0;
    std::uint64_t tiivisteAla_ = 0, tiivisteYla_ = 0;
    std::uint64_t versio_ = 0;  // the store's revision, 0 when not known
};

}  // namespace kr::editor
