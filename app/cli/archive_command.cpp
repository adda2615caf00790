#include <cstdlib>

#include "archive/dates.h"
#include "archive/location.h"
#include "archive/open_archive.h"
#include "archive/schema.h"
#include "cli/archive_cli.h"
#include "cli/commands.h"

namespace trelm::cli {

namespace {

const char *const kHelp =
    "usage: trelmlink archive import PATH... [--db URL]\n"
    "       trelmlink archive list [--unit U] [--from DATE] [--to DATE] [--warnings] [--db URL]\n"
    "       trelmlink archive export --unit U [--from DATE] [--to DATE] [--quantity NAME,...]\n"
    "                                [-o FILE.csv|-] [--db URL]\n"
    "       trelmlink archive info [--db URL]\n"
    "\n"
    "Keeps every event of every sampler in one database. An event is its unit\n"
    "and its start: imported again unchanged it is left alone; when its log\n"
    "grew or its record changed it is updated, never duplicated.\n"
    "\n"
    "--db URL   the archive: an SQLite file (the default is\n"
    "           $XDG_DATA_HOME/trelmlink/archive.sqlite, ~/.local/share when\n"
    "           XDG_DATA_HOME is unset) or a PostgreSQL server,\n"
    "           postgresql://USER:PASSWORD@HOST[:PORT]/DATABASE. Without --db\n"
    "           the URL or file in TRELMLINK_DB is used. A password is never\n"
    "           printed.\n"
    "\n"
    "An archive that cannot be opened (a server that cannot be reached, a\n"
    "wrong password, a schema newer than this program knows) or a statement\n"
    "that fails is one line naming the location and the reason, exit status 3;\n"
    "an import that fails writes nothing.\n"
    "\n"
    "Run 'trelmlink archive <command> --help' for the details of each.\n";

struct Subcommand {
    const char *name;
    int (*run)(const std::vector<std::string> &, std::ostream &, std::ostream &);
};

const Subcommand kSubcommands[] = {
    {"import", runArchiveImport},
    {"list", runArchiveList},
    {"export", runArchiveExport},
    {"info", runArchiveInfo},
};

const char *const kInfoHelp =
    "usage: trelmlink archive info [--db URL]\n"
    "\n"
    "Prints the archive's engine, its location (a password masked), its\n"
    "schema version and how many units, events, log records, warnings and\n"
    "power failures it holds.\n";

} // namespace

std::unique_ptr<archive::Engine> openArchiveFor(const Arguments &parsed, std::ostream &err, int &status) {
    auto engine = archive::openArchive(archive::chooseArchive(parsed.option("--db", "")));
    if (!engine) {
        status = fail(err, archive::maskPassword(engine.error().message()), kExitSetUp);
        return nullptr;
    }
    return std::move(engine).value();
}

std::optional<archive::Selection> selectionOf(const std::string &command, const Arguments &parsed,
                                              std::ostream &err) {
    archive::Selection selection;
    if (parsed.options.count("--unit")) {
        const std::string text = parsed.option("--unit", "");
        char *end = nullptr;
        const long unit = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || unit < 0 || unit > 32767) {
            usageError(err, command + ": --unit needs a unit number from 0 to 32767");
            return std::nullopt;
        }
        selection.unit = static_cast<int>(unit);
    }
    const std::pair<const char *, archive::RangeEnd> bounds[] = {{"--from", archive::RangeEnd::From},
                                                                  {"--to", archive::RangeEnd::To}};
    for (const auto &[option, end] : bounds) {
        if (!parsed.options.count(option))
            continue;
        const auto stamp = archive::stampOfDate(parsed.option(option, ""), end);
        if (!stamp) {
            usageError(err, command + ": " + option + " needs a date YYYY-MM-DD [hh:mm[:ss]] from 1970 to 2037");
            return std::nullopt;
        }
        (end == archive::RangeEnd::From ? selection.from : selection.to) = *stamp;
    }
    return selection;
}

int runArchiveInfo(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
    Arguments parsed;
    if (auto done = parseOrFinish("archive info", kInfoHelp, args, {"--db"}, out, err, parsed, {}, 0))
        return *done;
    int status = kExitSuccess;
    auto engine = openArchiveFor(parsed, err, status);
    if (!engine)
        return status;
    auto version = archive::schemaVersion(*engine);
    auto counts = version ? archive::countArchive(*engine) : Result<archive::ArchiveCounts>(version.error());
    if (!counts)
        return fail(err, counts.error().message(), kExitSetUp);
    out << "engine: " << engine->name() << '\n'
        << "location: " << engine->location() << '\n'
        << "schema version: " << version.value() << '\n'
        << "units: " << counts.value().units << '\n'
        << "events: " << counts.value().events << '\n'
        << "log records: " << counts.value().logRecords << '\n'
        << "warnings: " << counts.value().warnings << '\n'
        << "power failures: " << counts.value().powerFailures << '\n';
    return kExitSuccess;
}

int runArchive(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        out << kHelp << '\n' << kExitCodesHelp;
        return args.empty() ? kExitUsage : kExitSuccess;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const Subcommand &subcommand : kSubcommands)
        if (args[0] == subcommand.name)
            return subcommand.run(rest, out, err);
    return usageError(err, "archive: unknown command '" + args[0] + "' (see trelmlink archive --help)");
}

} // namespace trelm::cli
