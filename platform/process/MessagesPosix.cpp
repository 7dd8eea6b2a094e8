// A program's messages through the C library's gettext.

#include "process/Messages.h"

#include <cerrno>
#include <clocale>
#include <libintl.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PLAVUN_LOCALEDIR
#error "PLAVUN_LOCALEDIR must name the installation's locale folder"
#endif

namespace plavun::process {

namespace {

const char* domain_ = nullptr;

// The folder of the running program; empty when it cannot be told.
std::string ProgramDirectory() {
    std::string path(PATH_MAX, '\0');
    const ssize_t got = readlink("/proc/self/exe", path.data(), path.size());
    if (got <= 0 || static_cast<std::size_t>(got) >= path.size()) {
        return {};
    }
    path.resize(static_cast<std::size_t>(got));
    return path.substr(0, path.rfind('/'));
}

} // namespace

void StartMessages(const char* domain, const char* given) {
    const int saved = errno;
    domain_ = domain;
    std::setlocale(LC_MESSAGES, "");
    // Beside the program first, so that a build tree and a relocated installation
    // find their own catalogues.
    std::string folder = given != nullptr ? given : ProgramDirectory() + "/../share/locale";
    struct stat st {};
    if (folder.front() != '/' || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        folder = PLAVUN_LOCALEDIR;
    }
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
    errno = saved;
}

const char* Translate(const char* english) {
    if (domain_ == nullptr || english[0] == '\0') {
        return english;
    }
    const int saved = errno;
    const char* text = dgettext(domain_, english);
    errno = saved;
    return text;
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long n) {
    if (domain_ == nullptr) {
        return n == 1 ? singular : plural;
    }
    const int saved = errno;
    const char* text = dngettext(domain_, singular, plural, n);
    errno = saved;
    return text;
}

} // namespace plavun::process
