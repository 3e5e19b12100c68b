#include "services/paths.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;
using namespace text::literals;

namespace {
std::string& cache() {
    static std::string c;
    return c;
}

constexpr const char* kDokumenttikansiot[] = {"\\Omat tiedostot", "\\My documents", "\\Mina dokument"};

// The profile's documents folder as Windows names it, or empty text.
std::string profiilinDokumentit(const std::string& profile) {
    for (const char* sub : kDokumenttikansiot)
        if (fe_OnkoHakemisto(profile + sub)) return profile + sub;
    return {};
}

// What the family's programs keep in the data folder. The window places of a company's windows
// (palvmdikk.oma), its printer (tulostin.oma) and the files of the user-specific drive live
// elsewhere and are not the data folder's to move; nothing outside this list is touched.
constexpr const char* kDatakansionTiedostot[] = {
    "virhelog.txt",  "muisikk.oma",  "palvikk.oma",  "suosikit.oma",  "kysytulo.oma",       "tulostimet.oma",
    "kuverohk.oma",  "varmuus.oma",  "svmigrmi.oma", "laskutus2.oma", "kuvero-etatuki.bat", "kuverohk",
};

struct Lokirivi {
    std::int32_t numero;
    std::string kuvaus;
    std::optional<std::string> vaihe;
};

// The family's files at the folder "*" named before this host had a data folder of its own are
// moved to the new one, so that nothing the user had is lost. One already at the new place wins
// and the old one stays.
void siirraVanhat(const std::string& vanha, const std::string& uusi, std::vector<Lokirivi>& loki) {
    if (!fe_OnkoHakemisto(vanha)) return;
    std::error_code ec;
    if (std::filesystem::equivalent(pf::files::HostPath(vanha), pf::files::HostPath(uusi), ec)) return;
    for (const char* nimi : kDatakansionTiedostot) {
        const std::string mista = vanha + "\\" + nimi;
        const std::string minne = uusi + "\\" + nimi;
        const bool kansio = std::string_view(nimi) == "kuverohk";
        if (kansio ? !fe_OnkoHakemisto(mista) : !pf::files::IsFile(mista)) continue;
        const std::string nakyva = fe_NaytettavaPolku(mista) + " -> " + fe_NaytettavaPolku(minne);
        try {
            if (pf::MoveEntry(mista, minne) == pf::MoveOutcome::Moved)
                loki.push_back({0, "Siirretty uuteen datakansioon: " + nakyva, std::nullopt});
            else
                loki.push_back({58,
                                "Ei siirretty, koska uudessa datakansiossa on jo samanniminen; vanha jäi paikalleen: "_a +
                                    nakyva,
                                std::nullopt});
        } catch (...) {
            VbError e = toVbError(std::current_exception());
            loki.push_back({e.number(), "Siirto uuteen datakansioon epäonnistui; vanha jäi paikalleen: "_a + nakyva,
                            e.description()});
        }
    }
}
}  // namespace

void resetAppPathCache() { cache().clear(); }

std::string fe_apppath() {
    if (!cache().empty()) return cache();
    std::string folder = pf::AppPath();
    cache() = folder;
    bool sep = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    std::string line = fe_LueEnsimmainenRivi(folder + (sep ? "" : "\\") + "ainehake.oma");
    if (line.empty()) return cache();

    std::string candidate;
    bool found = false;
    std::string vanha;  // the folder "*" named before, whose files move to the new one
    std::vector<Lokirivi> loki;
    if (vb::Trim(line) == "*") {
        std::string profile = pf::Environ("USERPROFILE");
        // On Windows "*" is the profile's documents folder. A profile the environment names
        // itself (a user who keeps the family's folders as on Windows, tests) still has that
        // first. Otherwise the profile is the home folder, and the family's files go to the
        // desktop's documents folder, else a folder of their own under the user's data home:
        // never loose at the top of the home folder.
        if (auto asetettu = pf::EnvironRaw("USERPROFILE"); asetettu && !asetettu->empty())
            candidate = profiilinDokumentit(profile);
        if (candidate.empty()) {
            bool uusi = true;  // this host's own folder, not the old place
            candidate = pf::DocumentsFolder();
            if (candidate.empty()) {
                const std::string data = pf::UserDataFolder();
                try {
                    if (data.empty()) raise(err::PathNotFound, "HOME and XDG_DATA_HOME name no folder");
                    pf::MakeUserFolder(data);
                    candidate = data;
                } catch (...) {
                    VbError e = toVbError(std::current_exception());
                    // As before there was a folder of the family's own: the profile's documents
                    // folder, else the profile.
                    std::string varalla = profiilinDokumentit(profile);
                    if (varalla.empty()) varalla = profile;
                    loki.push_back({e.number(),
                                    "Datakansiota ei voitu luoda: "_a + fe_NaytettavaPolku(data) +
                                        "; käytetään kansiota "_a + fe_NaytettavaPolku(varalla),
                                    e.description()});
                    candidate = varalla;
                    uusi = false;
                }
            }
            if (uusi) {
                vanha = profiilinDokumentit(profile);
                if (vanha.empty()) vanha = profile;
            }
        }
        found = fe_OnkoHakemisto(candidate);
    } else {
        if (line[0] == '*') {
            std::string rest = vb::Trim(line.substr(1));
            if (rest.empty() || rest[0] != '\\') rest = "\\" + rest;
            candidate = pf::Environ("USERPROFILE") + rest;
        } else if (line.find('%') != std::string::npos) {
            candidate = fe_MuodostaHakemistopolkuEnv(line);
        } else {
            candidate = line;
        }
        found = fe_OnkoHakemisto(candidate);
    }
    if (found) {
        // A drive path makes its drive current first; a host path has no drive to change.
        if (candidate.size() >= 2 && candidate[1] == ':') pf::files::ChDrive(candidate.substr(0, 1));
        pf::files::ChDir(candidate);
        cache() = pf::files::CurDir();
        if (!vanha.empty()) siirraVanhat(vanha, cache(), loki);
    }
    // Written only now: the error log lives in the data folder just resolved.
    for (const Lokirivi& r : loki)
        se_KirjoitaVirhelokiin(fe_VirhelokinMerkinta(2024032043, "EuroBasVamu", "fe_apppath", r.vaihe), r.numero,
                               r.kuvaus);
    return cache();
}

std::string fe_LueEnsimmainenRivi(std::string_view path) {
    try {
        // The first line as the settings reader ends lines: at CR LF, a lone CR or a lone LF.
        std::string data = pf::files::ReadSettingsFile(path);
        data.resize(std::min(data.size(), data.find_first_of("\r\n")));
        return data;
    } catch (...) {
        return {};
    }
}

bool fe_OnkoTiedosto(std::string_view path) { return pf::files::IsFile(path); }

bool fe_OnkoHakemisto(std::string_view path) {
    if (path.empty()) return false;
    // A listing of the folder that includes folders always has "." in it on the original
    // platform, so an existing folder counts even when empty.
    return pf::files::IsDirectory(path);
}

std::string fe_NaytettavaPolku(std::string_view path) {
    if (path.empty()) return {};
    try {
        std::string host = pf::files::FromHost(pf::files::HostPath(path));
        while (host.size() > 1 && host.back() == '/') host.pop_back();
        return host;
    } catch (const std::exception&) {
        return std::string(path);
    }
}

std::string fe_Kentta(std::string_view text, std::int64_t n, char separator) {
    if (n <= 0) return {};
    std::size_t from = 0;
    for (std::int64_t i = 1; i < n; ++i) {
        std::size_t p = text.find(separator, from);
        if (p == std::string_view::npos) return {};
        from = p + 1;
    }
    std::size_t end = text.find(separator, from);
    return std::string(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

std::string fe_MuodostaHakemistopolkuEnv(std::string_view path) {
    return trapped(2024032039, "EuroBasVamu", "fe_MuodostaHakemistopolkuEnv", std::string(), [&] {
        std::string result;
        for (int i = 1; i <= 10; ++i) {
            std::string field = fe_Kentta(path, i, '%');
            if (i % 2 == 0) field = GetEnvVar(field);
            result += field;
        }
        return result;
    });
}

std::string GetEnvVar(std::string_view name) {
    return trapped(2024032042, "EuroBasVamu", "GetEnvVar", std::string(), [&] {
        if (name.empty()) return std::string();
        std::string v = pf::Environ(std::string(name));
        // The value comes through a buffer of 255 characters.
        return v.size() > 254 ? std::string() : v;
    });
}

}  // namespace kr
