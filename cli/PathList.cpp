#include "cli/PathList.h"

#include "cli/Reasons.h"
#include "fs/InputFile.h"

namespace plavun::cli {

namespace {

// The file a list or a journal is read from: standard input for "-".
Result<fs::InputFile> OpenInput(const std::string& name) {
    if (name == "-") {
        return fs::InputFile::StandardInput();
    }
    return fs::InputFile::Open(name);
}

} // namespace

std::vector<std::string> SplitPathList(std::string_view bytes, bool nul) {
    const char separator = nul || bytes.find('\0') != std::string_view::npos ? '\0' : '\n';
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        if (end > start) {
            paths.emplace_back(bytes.substr(start, end - start));
        }
        start = end + 1;
    }
    return paths;
}

bool ReadWholeFile(const std::string& name, std::string& contents, std::string& error) {
    Result<fs::InputFile> file = OpenInput(name);
    if (!file.Ok()) {
        error = SlovakReason(file.Error().Code);
        return false;
    }
    contents.clear();
    char buffer[1 << 16];
    for (;;) {
        const Result<std::size_t> got = file.Value().Read(buffer, sizeof buffer);
        if (!got.Ok()) {
            error = SlovakReason(got.Error().Code);
            return false;
        }
        if (got.Value() == 0) {
            return true;
        }
        contents.append(buffer, got.Value());
    }
}

ReadStatus ReadBoundedFile(const std::string& name, std::size_t limit, std::string& contents,
                           int& error) {
    Result<fs::InputFile> file = OpenInput(name);
    if (!file.Ok()) {
        error = file.Error().Code;
        return ReadStatus::Failed;
    }
    contents.clear();
    if (file.Value().LargerThan(limit)) {
        return ReadStatus::TooLarge;
    }
    char buffer[1 << 16];
    for (;;) {
        // Never asks for more than one byte past the limit.
        const std::size_t room = limit + 1 - contents.size();
        const Result<std::size_t> got =
            file.Value().Read(buffer, room < sizeof buffer ? room : sizeof buffer);
        if (!got.Ok()) {
            error = got.Error().Code;
            return ReadStatus::Failed;
        }
        if (got.Value() == 0) {
            return ReadStatus::Ok;
        }
        contents.append(buffer, got.Value());
        if (contents.size() > limit) {
            return ReadStatus::TooLarge;
        }
    }
}

std::size_t FirstPathLongerThan(const std::vector<std::string>& paths, std::size_t longest) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].size() > longest) {
            return i;
        }
    }
    return paths.size();
}

} // namespace plavun::cli
