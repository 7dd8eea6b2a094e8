/*
 * Turns the arguments into CliOptions or an error message, led by the option table. Run walks the
 * arguments once and passes each to Operand, Long or Short; the last two look up the option and
 * leave its value to Apply, which lets the option's own Set write into result.Options. The index
 * is shared by reference, so that Apply can use up the argument after the option. Rules on
 * combinations are checked only after the walk, when all options are known.
 */
#include "cli/CliOptions.h"

#include "cli/OptionTable.h"

#include <cstddef>
#include <string_view>

namespace plavun::cli {

namespace {

// Takes the name without its dashes and matches it whole; an abbreviated name finds nothing and
// gives null.
const OptionSpec* FindLong(std::string_view name) {
    for (const OptionSpec& option : OptionTable()) {
        if (option.Long == name) {
            return &option;
        }
    }
    return nullptr;
}

const OptionSpec* FindShort(char name) {
    for (const OptionSpec& option : OptionTable()) {
        // '\0' in the table marks an option without a short form; the first test keeps a NUL
        // character in an argument from matching it.
        if (option.Short != '\0' && option.Short == name) {
            return &option;
        }
    }
    return nullptr;
}

struct Parser {
    const std::vector<std::string>& args;
    ParseResult result;
    bool haveDirectory = false;

    // Keeps the first message only, since the walk goes on after an error. Returns false so that
    // callers can fail and return in one statement.
    bool Fail(std::string message) {
        if (result.Error.empty()) {
            result.Error = std::move(message);
        }
        return false;
    }

    bool Operand(const std::string& arg) {
        if (haveDirectory) {
            return Fail(Format(_("too many arguments: %1"), {Quoted(arg)}));
        }
        // A flag of its own, because an empty argument is an operand too and leaves Directory
        // empty.
        haveDirectory = true;
        result.Options.Directory = arg;
        return true;
    }

    // Applies `option`, spelled so by the user, with its value: `attached` (after '=' or
    // the rest of a group of short options) if there is one, else the next argument
    // (`i` moves past it).
    bool Apply(const OptionSpec& option, std::string_view spelled,
               const std::optional<std::string>& attached, std::size_t& i) {
        std::string value;
        if (option.Kind == ValueKind::None) {
            // Tests for presence, not content: "--name=" is refused here as well.
            if (attached) {
                return Fail(Format(_("option %1 takes no value"), {Quoted(spelled)}));
            }
        } else if (attached) {
            value = *attached;
        } else if (i + 1 < args.size()) {
            // Taken as it stands, even if it starts with '-' or is "--".
            value = args[++i];
        } else {
            // TRANSLATORS: %2 is what the option's value is, as "a file name".
            return Fail(
                Format(_("option %1 needs %2"), {Quoted(spelled), Translated(option.Needs)}));
        }
        // Set answers with an empty string on success, otherwise with the message to report.
        const std::string error = option.Set(result.Options, spelled, value);
        return error.empty() || Fail(error);
    }

    // "--name" or "--name=value".
    bool Long(const std::string& arg, std::size_t& i) {
        // Splits at the first '=': "--name=a=b" gives "--name" and "a=b". Without one, eq is npos
        // and substr takes the whole argument.
        const std::size_t eq = arg.find('=');
        const std::string spelled = arg.substr(0, eq);
        const OptionSpec* option = FindLong(std::string_view(spelled).substr(2));
        if (option == nullptr) {
            return Fail(Format(_("unknown option %1"), {Quoted(spelled)}));
        }
        std::optional<std::string> value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        }
        return Apply(*option, spelled, value, i);
    }

    // "-x", or a group of them ("-rn"); an option that takes a value takes the rest of
    // the group, or the next argument.
    bool Short(const std::string& arg, std::size_t& i) {
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const std::string spelled{'-', arg[k]};
            const OptionSpec* option = FindShort(arg[k]);
            if (option == nullptr) {
                return Fail(Format(_("unknown option %1"), {Quoted(spelled)}));
            }
            // If y takes a value and x none, "-xyval" applies x, then y with "val" at k = 2; "-xy"
            // makes y use the next argument. An '=' is not dropped here: "-y=val" gives "=val".
            if (option->Kind != ValueKind::None) {
                return Apply(*option, spelled,
                             k + 1 < arg.size() ? std::optional<std::string>(arg.substr(k + 1))
                                                : std::nullopt,
                             i);
            }
            if (!Apply(*option, spelled, std::nullopt, i)) {
                return false;
            }
        }
        return true;
    }

    void Run() {
        bool optionsEnded = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // A lone "-" and an empty argument are operands; the empty test must come before
            // arg[0] is looked at. Results of the calls below are ignored, as failures are kept in
            // result.Error.
            if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
                Operand(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg.starts_with("--")) {
                Long(arg, i);
            } else {
                Short(arg, i);
            }
        }
        const CliOptions& o = result.Options;
        // Another action than Run needs no directory, so the checks below would wrongly refuse it.
        if (!result.Error.empty() || o.Action != CliAction::Run) {
            return;
        }
        const std::string operand(OperandWord());
        if (o.Undo) {
            if (haveDirectory) {
                // TRANSLATORS: %2 is the operand's name of the usage line (DIRECTORY).
                Fail(
                    Format(_("option %1 takes no %2"), {Quoted(Spelled(OptionId::Undo)), operand}));
            } else if (o.Rename || o.ChildrenFirst || o.FromList) {
                Fail(Format(_("option %1 cannot be combined with %2"),
                            {Quoted(Spelled(OptionId::Undo)),
                             Quoted(Spelled(o.FromList ? OptionId::FromList : OptionId::Rename))}));
            }
        } else if (!haveDirectory) {
            // TRANSLATORS: %1 is the operand's name of the usage line (DIRECTORY).
            Fail(Format(_("missing %1"), {operand}));
        }
        // Checked with or without Undo; if a check above has failed, Fail keeps that message.
        if (o.Journal && o.NoJournal) {
            Fail(
                Format(_("options %1 and %2 exclude each other"),
                       {Quoted(Spelled(OptionId::Journal)), Quoted(Spelled(OptionId::NoJournal))}));
        }
    }
};

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    Parser parser{args, {}};
    parser.Run();
    // A member is not moved implicitly on return; without std::move the result would be copied.
    return std::move(parser.result);
}

} // namespace plavun::cli
