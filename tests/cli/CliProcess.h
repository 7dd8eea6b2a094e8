#pragma once
// Runs the built plavun-cli with arguments and standard input, collecting its exit
// status, standard output and standard error.

#include <string>
#include <vector>

namespace plavun::test {

struct CliResult {
    int Status = -1; // the exit status, or -1 when the program did not exit normally
    std::string Out;
    std::string Err;
};

CliResult RunCli(const std::vector<std::string>& args, const std::string& input = {});

} // namespace plavun::test
