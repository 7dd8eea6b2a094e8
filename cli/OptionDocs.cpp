/*
 * Builds text for other programs from the option table: roff lines for the manual page and
 * completion scripts for bash and zsh. The helpers at the top each escape for one target, and a
 * text has to pass through the one that fits the place it lands in. Both scripts walk the table in
 * its order and choose a value's completion in the same way: suggestions first, then file names,
 * then nothing.
 */
#include "cli/OptionDocs.h"

#include "cli/CliText.h"

namespace plavun::cli {

namespace {

// Text for roff: every '-' a minus sign, a backslash written as one.
std::string Roff(std::string_view text) {
    // For example, a-b\c becomes a\-b\ec.
    std::string out;
    for (const char c : text) {
        if (c == '-' || c == '\\') {
            out.push_back('\\');
            out.push_back(c == '\\' ? 'e' : '-');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The whole help text of an option on one line.
std::string OneLine(const OptionSpec& option) {
    std::string text =
        ExpandHelp(option.Help, option.Refs, option.Default ? option.Default() : std::string());
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == '\n' || c == ' ') {
            // A run of spaces and newlines is only remembered here and written before the next
            // character, so the result has no space at either end and no double ones.
            space = !out.empty();
            continue;
        }
        if (space) {
            out.push_back(' ');
            space = false;
        }
        out.push_back(c);
    }
    return out;
}

std::string Words(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// A zsh single-quoted word's text.
std::string ZshQuoted(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\'') {
            // Closes the quoted word, adds an escaped quote and opens the word again, as no escape
            // works inside single quotes.
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Text inside an _arguments description ([...]) or message (:...:).
std::string ZshSpecText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    // The shell's quoting comes last: done first, its own backslash would be doubled by the loop
    // above. The text it's [x] ends as it'\''s \[x\].
    return ZshQuoted(out);
}

} // namespace

std::string_view AsWritten(std::string_view text) {
    return text;
}

std::string ManSynopsis(TextReader text) {
    return ".B " + std::string(kProgramName) + "\n.RI [ " + std::string(text(kOptionsWord)) +
           " ]\n.I " + std::string(text(kOperandWord)) + "\n";
}

std::string ManHeading(const OptionSpec& option, TextReader text) {
    const std::string value(text(option.Value));
    const std::string longName = Roff(LongSpelling(option));
    if (option.Short == '\0') {
        // .BI alternates bold and italic, so the value is the second argument and carries its own
        // leading space: .BI \-\-undo " JOURNAL".
        return value.empty() ? ".B " + longName : ".BI " + longName + " \" " + value + "\"";
    }
    std::string heading = ".BR " + Roff(ShortSpelling(option)) + " \", \" " + longName;
    if (!value.empty()) {
        // The fourth argument of .BR falls on roman, so the value has to switch to italic and back
        // itself.
        heading += " \" \\fI" + value + "\\fR\"";
    }
    return heading;
}

std::string BashCompletion() {
    std::vector<std::string> names;
    std::string values;
    for (const OptionSpec& option : OptionTable()) {
        names.push_back(LongSpelling(option));
        if (option.Short != '\0') {
            names.push_back(ShortSpelling(option));
        }
        // An option without a value gets no case arm, so the word after it is completed as an
        // option or a directory.
        if (option.Kind == ValueKind::None) {
            continue;
        }
        std::string spellings = LongSpelling(option);
        if (option.Short != '\0') {
            spellings += " | " + ShortSpelling(option);
        }
        std::string action;
        if (!option.Suggestions.empty()) {
            std::vector<std::string> words(option.Suggestions.begin(), option.Suggestions.end());
            // The words stand unescaped between single quotes and compgen splits them at spaces,
            // so a suggestion may hold neither a quote nor a space.
            action = "COMPREPLY=($(compgen -W '" + Words(words) + "' -- \"$cur\"))";
        } else if (option.Kind == ValueKind::File) {
            action = "_filedir";
        } else {
            action = ":"; // nothing to offer for a number
        }
        values += "    " + spellings + ")\n        " + action + "\n        return\n        ;;\n";
    }
    const std::string program(kProgramName);
    // In the script, _init_completion -s splits --name=value so that $prev is the option and the
    // same arms serve both ways of writing it. The loop looks for a -- before the cursor; i
    // reaches cword only when there is none, so after -- a word with a dash is completed as an
    // operand.
    return "# bash completion for " + program +
           ", made from its option table.\n"
           "_plavun_cli() {\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "\n"
           "    case $prev in\n" +
           values +
           "    esac\n"
           "    $split && return\n"
           "\n"
           "    local i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        [[ ${words[i]} == -- ]] && break\n"
           "    done\n"
           "    if [[ $cur == -* && $i -eq $cword ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           Words(names) +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    _filedir -d\n"
           "}\n"
           "complete -F _plavun_cli " +
           program + "\n";
}

std::string ZshCompletion() {
    const std::string program(kProgramName);
    // zsh finds the function by #compdef, which has to be the file's first line. -s lets
    // one-letter options be joined, and -S ends the options at --.
    std::string out = "#compdef " + program + "\n# zsh completion for " + program +
                      ", made from its option table.\n\n_arguments -s -S \\\n";
    for (const OptionSpec& option : OptionTable()) {
        const std::string help = "[" + ZshSpecText(OneLine(option)) + "]";
        std::string value;
        if (option.Kind != ValueKind::None) {
            std::string action;
            if (!option.Suggestions.empty()) {
                std::vector<std::string> words(option.Suggestions.begin(),
                                               option.Suggestions.end());
                action = "(" + Words(words) + ")";
            } else if (option.Kind == ValueKind::File) {
                action = "_files";
            } else {
                // A single space tells _arguments that a value is required but has no matches to
                // offer.
                action = " ";
            }
            value = ":" + ZshSpecText(option.Value) + ":" + action;
        }
        const std::string longName = LongSpelling(option);
        if (option.Short == '\0') {
            out += "    '" + longName + (value.empty() ? "" : "=") + help + value + "' \\\n";
        } else {
            const std::string shortName = ShortSpelling(option);
            // The list in parentheses stops either spelling from being offered after the other.
            // The quotes close around the braces so that the shell expands them into two specs, as
            // in '(-j --jobs)'{-j+,--jobs=}'[...]'. The + and = let the value stand in the same
            // word or the next.
            out += "    '(" + shortName + " " + longName + ")'{" + shortName +
                   (value.empty() ? "" : "+") + "," + longName + (value.empty() ? "" : "=") + "}'" +
                   help + value + "' \\\n";
        }
    }
    // The last argument of _arguments, so it ends without the backslash that continues the lines
    // above.
    out += "    '*:" + ZshSpecText(kOperandWord) + ":_files -/'\n";
    return out;
}

} // namespace plavun::cli
