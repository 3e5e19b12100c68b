#pragma once
// Validating a file against one of the XML schemas that ship with the tests (tests/data), with
// xmllint, which the set-up installs. A missing schema or a missing xmllint is a complaint, never
// a pass: a schema test that cannot run says so.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace kr::test {

// xmllint's complaints about a file ("" when it validates against the schema).
inline std::string schemaErrors(const std::filesystem::path& file, const std::string& schema) {
    if (schema.empty() || !std::filesystem::exists(schema)) return "the schema " + schema + " is missing";
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return "xmllint is not installed (Debian package libxml2-utils; scripts/setup.sh installs it)";
    std::string out;
    FILE* p = ::popen(("xmllint --noout --schema '" + schema + "' '" + file.string() + "' 2>&1").c_str(), "r");
    if (p == nullptr) return "xmllint could not be started";
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    if (status == 0) return {};
    return out.empty() ? "xmllint failed with status " + std::to_string(status) : out;
}

}  // namespace kr::test
