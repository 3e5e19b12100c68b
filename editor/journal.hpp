#pragma once
// The recovery journal: for a document with unsaved changes, an append-only record of its edits
// since it was last loaded or saved, written to the user's state folder within a second of
// each edit. A start after a kill finds the journals no running editor holds and replays them
// onto the text they began from.
//
// The file: an eight-byte magic, then records. Each record is its payload's length (a varint),
// the payload, and an XXH32 of both, so that a record torn by a kill or a power loss is told from
// a whole one; reading stops at the first record that is not whole. The first record is the
// header (format version, creation time and the JournaalinPohja); every later one is an edit:
// milliseconds since the record before it, the position, the length removed (varints) and the
// bytes inserted. Numbers are little-endian.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kr::editor {

// What a journal's edits apply to: the document as last read from or written to its file.
struct JournaalinPohja {
    std::string polku;              // the document's path as the editor names it; empty: untitled
    std::int64_t koko = -1;         // the file's size then; -1: no file (new or untitled)
    std::int64_t muutettuNs = 0;    // the file's modification time then (ns since the epoch)
    std::uint64_t tiivisteAla = 0, tiivisteYla = 0;  // XXH3-128 of the file's bytes then
    std::string muoto;              // the editor's own note of how it read the file (opaque here)
    std::int64_t pituus = 0;        // the length of the text the edits start from
    bool operator==(const JournaalinPohja&) const = default;
};

// The user's state folder for journals: $XDG_STATE_HOME/kuvero-ruzarir (an absolute
// XDG_STATE_HOME only), else ~/.local/state/kuvero-ruzarir. Made with mode 0700 where missing,
// and set to 0700 where it exists. A folder that cannot be made is still returned: the
// journal reports the failure when it first needs the folder.
std::filesystem::path journaalikansio();

// One document's journal. Its methods are called from one thread (the editor's); a writer
// thread of its own does the file work.
class Palautusjournaali {
public:
    // Ready for an untitled empty document, as after aloita(JournaalinPohja{}).
    explicit Palautusjournaali(std::filesystem::path kansio = journaalikansio());
    // Writes and syncs what is pending and closes; the file stays, for a later start to find.
    ~Palautusjournaali();
    Palautusjournaali(const Palautusjournaali&) = delete;
    Palautusjournaali& operator=(const Palautusjournaali&) = delete;

    // A new starting point (a load, a save, a new document): the previous journal file is
    // removed and recording starts again; no file exists until the first edit after it.
    void aloita(const JournaalinPohja& pohja);
    // One edit of the text: at `at`, `poistettu` bytes became `lisatty`. Only queued here, with
    // no system call and at a cost proportional to the edit; the writer thread appends it and
    // syncs the file about 0.4 s after the first pending edit. Consecutive typing (an edit that
    // begins where the pending one's inserted text ends, or removes back from that end) joins
    // the pending edit. A whole-text replacement is an edit of [0, length).
    void muutos(std::int64_t at, std::int64_t poistettu, std::string_view lisatty);
    // Writes and syncs everything queued now; returns once it is durable: true, or false when
    // the journal has failed since the last aloita().
    bool tahdista();
    // The document was saved or deliberately closed without saving: the journal file goes, and
    // nothing is recorded until the next aloita().
    void poista();
    // Called from whichever thread finds it, with a one-line message naming the journal file
    // and the system's reason: once on the first failure to create, write or sync the journal
    // after each aloita(), and on any failure to remove a journal file. After a write failure
    // the journal records nothing more until the next aloita() (a journal with a hole cannot be
    // replayed), and a torn record is cut off the file's end where that can be done. A failing
    // tahdista() returns after the call; so the callback must not wait for the editor's thread.
    void kunEpaonnistuu(std::function<void(const std::string& viesti)> f);
    // The journal file of the current starting point; empty until its first edit.
    const std::filesystem::path& tiedosto() const;

private:
    struct Tila;
    std::unique_ptr<Tila> t_;
};

// A journal found in the state folder that no running editor holds.
struct LoydettyJournaali {
    std::filesystem::path tiedosto;
    JournaalinPohja pohja;
    std::int64_t muutoksia = 0;      // whole edit records in it
    std::int64_t aikaNs = 0;         // when its last whole record was written (ns since the epoch)
    std::string vika;                // non-empty when it cannot be used, and why
};
// The journals no running editor holds, newest first. Each live journal is flock()ed by its
// writer for its whole life; an orphan is one this process can lock. A journal whose header
// cannot be read is listed with the reason rather than left out. A missing folder has none;
// a folder that cannot be read raises a run-time error.
std::vector<LoydettyJournaali> orvotJournaalit(const std::filesystem::path& kansio = journaalikansio());

// Replays a journal's whole records onto `teksti`, which must be the text it began from (its
// length pohja.pituus); a torn or corrupt tail ends the replay at the last whole record.
// Returns false with the reason in `syy`, and `teksti` as it was, when the file cannot be read
// as a journal or its records do not fit the text.
bool toista(const std::filesystem::path& tiedosto, std::string& teksti, std::string* syy);

}  // namespace kr::editor
