// plavun-cli-completion BASH-FILE ZSH-FILE: writes plavun-cli's shell completion
// scripts, made from its option table, for the build to install.

#include "cli/OptionDocs.h"

#include <cstdio>
#include <fstream>

namespace {

bool Write(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "plavun-cli-completion: cannot write %s\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: plavun-cli-completion BASH-FILE ZSH-FILE\n", stderr);
        return 2;
    }
    const bool bash = Write(argv[1], plavun::cli::BashCompletion());
    const bool zsh = Write(argv[2], plavun::cli::ZshCompletion());
    return bash && zsh ? 0 : 1;
}
