/*
 * Parses command-line arguments against a table of option specs in one left-to-right pass.
 * ParseArguments builds a temporary Reader, whose Read sorts each argument into operand, end of
 * options, long option or short option word, handing option words to ReadLong or ReadShorts. Those
 * resolve a spec index and pass value options to Take or TakeNext. All of them write into one
 * shared result, and next_ is the shared cursor that TakeNext advances when it takes the following
 * argument as a value.
 */
#include "cmdline/option_parser.h"

namespace velstro::cmdline {

namespace {

// Index returned by both lookups when no spec matches.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::size_t FindLong(std::span<const OptionSpec> specs, std::string_view name) {
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // The emptiness check keeps "--=x" (typed name empty) from matching a spec that has no
        // long form.
        if (!specs[i].longName.empty() && specs[i].longName == name) return i;
    }
    return kNone;
}

std::size_t FindShort(std::span<const OptionSpec> specs, char name) {
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].shortName != 0 && specs[i].shortName == name) return i;
    }
    return kNone;
}

// A lone "-" is not an option, so it becomes an operand, and TakeNext accepts it as a value.
bool LooksLikeOption(std::string_view arg) {
    return arg.size() > 1 && arg.front() == '-';
}

class Reader {
  public:
    Reader(std::span<const OptionSpec> specs, std::span<const std::string_view> args)
        : specs_(specs), args_(args) {}

    ParsedArguments Read() {
        bool optionsEnded = false;
        // The loop also stops at the first error, so nothing after a bad argument is read.
        for (next_ = 0; next_ < args_.size() && result_.error.empty();) {
            const std::string_view arg = args_[next_++];
            if (optionsEnded || !LooksLikeOption(arg)) {
                result_.operands.emplace_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg.starts_with("--")) {
                ReadLong(arg);
            } else {
                ReadShorts(arg);
            }
        }
        // On error the partial options and operands are dropped, leaving only the message for the
        // caller.
        if (!result_.error.empty()) {
            result_.options.clear();
            result_.operands.clear();
        }
        return std::move(result_);
    }

  private:
    void ReadLong(std::string_view arg) {
        // Only the first '=' splits, so "--log=a=b" gives the value "a=b".
        const std::size_t equals = arg.find('=');
        const std::string_view typed = arg.substr(0, equals);
        const std::size_t spec = FindLong(specs_, typed.substr(2));
        if (spec == kNone) {
            result_.error = "unknown option '" + std::string(typed) + "'";
            return;
        }
        if (specs_[spec].valueNoun.empty()) {
            if (equals != std::string_view::npos) {
                result_.error = std::string(typed) + " takes no value";
                return;
            }
            result_.options.push_back({spec, {}});
            return;
        }
        if (equals != std::string_view::npos) {
            Take(spec, typed, arg.substr(equals + 1));
        } else {
            TakeNext(spec, typed);
        }
    }

    void ReadShorts(std::string_view arg) {
        for (std::size_t i = 1; i < arg.size(); ++i) {
            // Message name for a short option: "-x" for the letter x, even when it came from a
            // bundle.
            const std::string typed = {'-', arg[i]};
            const std::size_t spec = FindShort(specs_, arg[i]);
            if (spec == kNone) {
                result_.error = "unknown option '" + typed + "'";
                return;
            }
            // A flag lets the loop go on with the next letter: "-qv" yields q and then v.
            if (specs_[spec].valueNoun.empty()) {
                result_.options.push_back({spec, {}});
                continue;
            }
            // The rest of the word is the value, whatever it holds.
            if (i + 1 < arg.size()) {
                Take(spec, typed, arg.substr(i + 1));
            } else {
                TakeNext(spec, typed);
            }
            // After a value option the word is used up, so no later letter is read as a flag.
            return;
        }
    }

    void TakeNext(std::size_t spec, std::string_view typed) {
        // The value argument is consumed by advancing next_, so Read never sees it as an operand.
        if (next_ >= args_.size() || LooksLikeOption(args_[next_])) {
            Missing(spec, typed);
            return;
        }
        Take(spec, typed, args_[next_++]);
    }

    void Take(std::size_t spec, std::string_view typed, std::string_view value) {
        // No option of ours means anything by an empty value.
        if (value.empty()) {
            // For example "--log=" or "-p" with an empty next argument ends with "needs" plus the
            // value noun.
            Missing(spec, typed);
            return;
        }
        result_.options.push_back({spec, std::string(value)});
    }

    void Missing(std::size_t spec, std::string_view typed) {
        result_.error = std::string(typed) + " needs " + std::string(specs_[spec].valueNoun);
    }

    std::span<const OptionSpec> specs_;
    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    ParsedArguments result_;
};

}  // namespace

ParsedArguments ParseArguments(std::span<const OptionSpec> specs,
                               std::span<const std::string_view> args) {
    return Reader(specs, args).Read();
}

}  // namespace velstro::cmdline
