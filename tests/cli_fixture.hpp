#pragma once
// Runs the kuvero tool in the test's process as a script would: arguments, standard input,
// and what it printed on standard output and standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/kuvero_cli.hpp"
#include "fixture.hpp"

namespace kr::test {

class CliTest : public SystemTest {
protected:
    struct Result {
        int status;
        std::string out, err;
    };
    Result run(std::vector<std::string> args, const std::string& input = {}) {
        writeFile(root / "stdin.txt", input);
        const int in = ::open((root / "stdin.txt").c_str(), O_RDONLY);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Result r{cli::run(args, in, out, err), slurp(out), slurp(err)};
        ::close(in);
        std::fclose(out);
        std::fclose(err);
        platform::Runtime::get().setBackend(&ui);
        return r;
    }
    static std::string slurp(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        return s;
    }
};

}  // namespace kr::test
