// kuvero: the family's business routines on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/kuvero_cli.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kr::cli::run(args, 0, stdout, stderr);
}
