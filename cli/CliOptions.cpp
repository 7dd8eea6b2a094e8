#include "cli/CliOptions.h"

#include <cstddef>
#include <string_view>

namespace plavun::cli {

namespace {

// Typographic quotes as Slovak text uses them.
std::string Quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

struct Parser {
    const std::vector<std::string>& args;
    ParseResult result;
    bool haveDirectory = false;

    bool Fail(std::string message) {
        if (result.Error.empty()) {
            result.Error = std::move(message);
        }
        return false;
    }

    bool Operand(const std::string& arg) {
        if (haveDirectory) {
            return Fail("priveľa argumentov: " + Quoted(arg));
        }
        haveDirectory = true;
        result.Options.Directory = arg;
        return true;
    }

    // A long option; `value` is what followed '=' if there was one. `i` moves past a
    // value taken from the next argument.
    // The thread count of -j and --jobs: 1..kMaxThreads.
    bool Jobs(std::string_view option, const std::optional<std::string>& value) {
        if (!value) {
            return Fail("voľba " + Quoted(option) + " potrebuje počet vlákien");
        }
        unsigned long n = 0;
        bool digits = !value->empty() && value->size() <= 4;
        for (const char c : *value) {
            digits = digits && c >= '0' && c <= '9';
            n = n * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!digits || n < 1 || n > kMaxThreads) {
            return Fail("voľba " + Quoted(option) + " chce počet vlákien od 1 do " +
                        std::to_string(kMaxThreads) + ", nie " + Quoted(*value));
        }
        result.Options.Threads = static_cast<unsigned>(n);
        return true;
    }

    // The value of an option that takes one: after '=', or the next argument.
    std::optional<std::string> Value(const std::optional<std::string>& value, std::size_t& i) {
        if (value) {
            return value;
        }
        if (i + 1 < args.size()) {
            return args[++i];
        }
        return std::nullopt;
    }

    bool Long(std::string_view name, const std::optional<std::string>& value, std::size_t& i) {
        CliOptions& o = result.Options;
        if (name == "from-list" || name == "undo" || name == "journal") {
            std::optional<std::string>& field =
                name == "from-list" ? o.FromList : (name == "undo" ? o.Undo : o.Journal);
            if (value) {
                field = *value;
            } else if (i + 1 < args.size()) {
                field = args[++i];
            } else {
                return Fail("voľba " + Quoted("--" + std::string(name)) +
                            " potrebuje názov súboru");
            }
            return true;
        }
        if (name == "jobs") {
            return Jobs("--jobs", Value(value, i));
        }
        if (name == "legacy-charset") {
            o.LegacyCharset = Value(value, i);
            if (!o.LegacyCharset) {
                return Fail("voľba " + Quoted("--legacy-charset") + " potrebuje názov kódovania");
            }
            return true;
        }
        if (value) {
            return Fail("voľba " + Quoted("--" + std::string(name)) + " neberie hodnotu");
        }
        if (name == "help") {
            o.Action = CliAction::Help;
        } else if (name == "version") {
            if (o.Action != CliAction::Help) {
                o.Action = CliAction::Version;
            }
        } else if (name == "recursive") {
            o.Recursive = true;
        } else if (name == "no-files") {
            o.CheckFiles = false;
        } else if (name == "no-dirs") {
            o.CheckDirs = false;
        } else if (name == "null") {
            o.Null = true;
        } else if (name == "dry-run") {
            o.DryRun = true;
        } else if (name == "rename") {
            o.Rename = true;
        } else if (name == "children-first") {
            o.ChildrenFirst = true;
        } else if (name == "json") {
            o.Json = true;
        } else if (name == "no-journal") {
            o.NoJournal = true;
        } else if (name == "portable") {
            o.Portable = true;
        } else {
            return Fail("neznáma voľba " + Quoted("--" + std::string(name)));
        }
        return true;
    }

    bool Short(const std::string& arg, std::size_t& i) {
        CliOptions& o = result.Options;
        for (std::size_t k = 1; k < arg.size(); ++k) {
            switch (arg[k]) {
            case 'h':
                o.Action = CliAction::Help;
                break;
            case 'V':
                if (o.Action != CliAction::Help) {
                    o.Action = CliAction::Version;
                }
                break;
            case 'r':
                o.Recursive = true;
                break;
            case '0':
                o.Null = true;
                break;
            case 'n':
                o.DryRun = true;
                break;
            case 'j':
                return Jobs("-j",
                            Value(k + 1 < arg.size() ? std::optional<std::string>(arg.substr(k + 1))
                                                     : std::nullopt,
                                  i));
            default:
                return Fail("neznáma voľba " + Quoted(std::string("-") + arg[k]));
            }
        }
        return true;
    }

    void Run() {
        bool optionsEnded = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
                Operand(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg.starts_with("--")) {
                const std::size_t eq = arg.find('=');
                std::optional<std::string> value;
                if (eq != std::string::npos) {
                    value = arg.substr(eq + 1);
                }
                Long(std::string_view(arg).substr(2, eq == std::string::npos ? eq : eq - 2), value,
                     i);
            } else {
                Short(arg, i);
            }
        }
        const CliOptions& o = result.Options;
        if (!result.Error.empty() || o.Action != CliAction::Run) {
            return;
        }
        if (o.Undo) {
            if (haveDirectory) {
                Fail("voľba " + Quoted("--undo") + " neberie ADRESÁR");
            } else if (o.Rename || o.ChildrenFirst || o.FromList) {
                Fail("voľbu " + Quoted("--undo") + " nemožno spojiť s " +
                     Quoted(o.FromList ? "--from-list" : "--rename"));
            }
        } else if (!haveDirectory) {
            Fail("chýba ADRESÁR");
        }
        if (o.Journal && o.NoJournal) {
            Fail("voľby " + Quoted("--journal") + " a " + Quoted("--no-journal") + " sa vylučujú");
        }
    }
};

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    Parser parser{args, {}};
    parser.Run();
    return std::move(parser.result);
}

} // namespace plavun::cli
