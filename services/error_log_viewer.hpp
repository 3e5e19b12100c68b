#pragma once
// The error-log viewer: one-line summaries of the newest entries of "virhelog.txt", the whole
// text of one entry, and commands to print or copy it, to list the newest entries as text and
// to delete the log. Each action reads the log once from start to end for its entries, then
// only the entries it shows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.hpp"

namespace kr {

// One pass over a log: the number of entries, and what the caller asked for on the way.
struct VirhelokinLuku {
    std::int64_t entries = 0;
    // Summaries of the entries asked for, oldest first; the first is of entry firstSummary.
    std::vector<std::string> summaries;
    std::int64_t firstSummary = 0;
    // The lines of the entry asked for.
    std::vector<std::string> lines;
};

// The entry number that asks for the newest entry, whatever its number.
inline constexpr std::int64_t kUusin = -1;

// Reads the log at the host path once: counts the entries and keeps the summaries of the
// entries numbered from `summariesFrom` (0: none) and the lines of entry `entry` (0: none,
// kUusin: the newest).
// Raises a run-time error when the log cannot be read.
VirhelokinLuku lueVirheloki(const std::string& path, std::int64_t summariesFrom, std::int64_t entry);

// How far a reading has come: bytes read of the log's size, now and then.
using VirhelokinEdistyminen = std::function<void(std::int64_t luettu, std::int64_t koko)>;

// The same with the summaries of the newest `newest` entries only (0: none), whatever the
// count turns out to be.
VirhelokinLuku lueVirhelokinUusimmat(const std::string& path, std::int64_t newest, std::int64_t entry,
                                     const VirhelokinEdistyminen& edistyminen = {});

class FrmVirheLokinTarkastelu : public platform::Form {
public:
    FrmVirheLokinTarkastelu() : Form("frmVirheLokinTarkastelu") {}

protected:
    void design() override;
    void onLoad() override;

private:
    void taytaIkkuna();
    // One reading of the log with the hourglass; a log that cannot be read is said, and nothing.
    std::optional<VirhelokinLuku> lue(std::int64_t newest, std::int64_t entry);
    void naytaVirhe(std::int64_t n);
    void naytaRivit(std::int64_t n, const std::vector<std::string>& rivit);
    void uusimmat();
    void tyhjenna();
    std::string polku_;
    std::int64_t n_ = 0;
};

FrmVirheLokinTarkastelu& frmVirheLokinTarkastelu();

}  // namespace kr
