#pragma once
// Error reporting: every trapped run-time error goes to se_Pulma, which shows the problem
// dialog and appends the report to the error log "virhelog.txt" in the data folder.
// services/ includes services/, platform/ and text/; never library/, a program (editor/,
// services_window/, startup/, cli/, capi/) or Qt.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/error.hpp"

namespace kr {

// A report as the problem dialog would show it.
struct PulmaRaportti {
    std::int32_t site;
    std::string module, routine;
    std::int32_t number;
    std::string description;
};
using PulmanVastaanottaja = std::function<void(const PulmaRaportti&)>;
// A program without windows (the command-line tool) may take the reports itself: while a
// receiver is installed, se_Pulma hands it each report and shows no dialog and writes no log
// entry. An empty receiver restores the dialog and the log. Returns the previous receiver.
PulmanVastaanottaja asetaPulmanVastaanottaja(PulmanVastaanottaja vastaanottaja);

// Reports the current error (see setCurrentError) from within a trap.
void se_Pulma(std::int32_t site, std::string_view module, std::string_view routine,
              std::optional<std::string> step = std::nullopt);
// A warning box with the current error; no log.
void se_NaytaVirhe(const std::string& title);
std::string fe_UrlKoodaa(std::string_view value);
std::string fe_Heksa2(int code);
std::string fe_KorvaaKaikki(std::string_view text, std::string_view sought, std::string_view replacement);
std::string fe_VirheraportinOtsake();

// A problem that is written into the error log without the problem dialog (work that goes on
// behind the user's back, such as a time stamp). The entry is the error reporter's own: the
// report header, the problem lines as se_Pulma writes them, and the step when there is one.
// fe_VirhelokinMerkinta reads the shared state, the data folder and the clock, so it runs on the
// program's own thread when the work is handed over; the error is known only later, and
// se_KirjoitaVirhelokiin may then run on any thread.
struct VirhelokinMerkinta {
    std::string loki;    // the error log's path
    std::string otsake;  // the report header at the time of the work
    std::string ohjelma; // the program's name, for standard error
    std::int32_t site = 0;
    std::string module, routine;
    std::optional<std::string> step;
};
VirhelokinMerkinta fe_VirhelokinMerkinta(std::int32_t site, std::string_view module, std::string_view routine,
                                         std::optional<std::string> step = std::nullopt);
// Appends the entry with the error. When the log cannot be written, says so and what the problem
// was on standard error and returns false: the problem is never lost without a word.
bool se_KirjoitaVirhelokiin(const VirhelokinMerkinta& merkinta, std::int32_t number,
                            std::string_view description) noexcept;

// From here on, what a file's replacement could not keep of the old file (its owner, group,
// access lists, attributes, a hard link) goes into the error log as an entry of its own.
void se_KirjaaTiedostojenKorvaukset();

// The trap of a routine: runs body; on any error makes it the current error, reports it
// with the routine's site, module and name, and returns fallback.
// Sets the mouse pointer back to normal (the hourglass must not outlive a failure).
void normaaliOsoitin();

// Reports an error a routine found itself, as its trap would have reported it had the error
// been raised: the number's standard description becomes the current error. Ordinary bad input
// reported this way costs no exception.
void ilmoitaVirhe(std::int32_t site, std::string_view module, std::string_view routine, std::int32_t number,
                  bool normaaliOsoitinEnsin);

template <class R, class F>
R trapped(std::int32_t site, std::string_view module, std::string_view routine, R fallback, F&& body) {
    try {
        return body();
    } catch (const VbError& e) {
        setCurrentError(e.number(), e.description());
        se_Pulma(site, module, routine);
        return fallback;
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_Pulma(site, module, routine);
        return fallback;
    }
}

template <class F>
void trapped(std::int32_t site, std::string_view module, std::string_view routine, F&& body) {
    try {
        body();
    } catch (const VbError& e) {
        setCurrentError(e.number(), e.description());
        se_Pulma(site, module, routine);
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_Pulma(site, module, routine);
    }
}

// The trap of a routine that sets the mouse pointer back to normal before it reports.
template <class R, class F>
R trappedNormalPointer(std::int32_t site, std::string_view module, std::string_view routine, R fallback, F&& body) {
    try {
        return body();
    } catch (const VbError& e) {
        normaaliOsoitin();
        setCurrentError(e.number(), e.description());
        se_Pulma(site, module, routine);
        return fallback;
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        normaaliOsoitin();
        setCurrentError(e.number(), e.description());
        se_Pulma(site, module, routine);
        return fallback;
    }
}

template <class F>
void trappedNormalPointer(std::int32_t site, std::string_view module, std::string_view routine, F&& body) {
    trappedNormalPointer(site, module, routine, 0, [&] {
        body();
        return 0;
    });
}

}  // namespace kr
