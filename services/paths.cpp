#include "services/paths.hpp"

#include <algorithm>

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;

namespace {
std::string& cache() {
    static std::string c;
    return c;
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
    if (vb::Trim(line) == "*") {
        std::string profile = pf::Environ("USERPROFILE");
        for (const char* sub : {"\\Omat tiedostot", "\\My documents", "\\Mina dokument"}) {
            if (fe_OnkoHakemisto(profile + sub)) {
                candidate = profile + sub;
                found = true;
                break;
            }
        }
        if (!found) {
            candidate = profile;
            found = fe_OnkoHakemisto(candidate);
        }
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
    }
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
