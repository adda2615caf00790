// The archive's pieces that need no database: passwords masked in every
// form a location takes, command-line dates turned into sampler stamps,
// stored figures written back in the grids' text forms, the default file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "archive/dates.h"
#include "archive/figures.h"
#include "archive/location.h"
#include "case_name.h"
#include "datafile/statistics.h"
#include "datafile/time_format.h"

using namespace archive;

namespace {

struct MaskCase {
    const char *name;
    const char *text;
    const char *masked;
};
std::ostream &operator<<(std::ostream &out, const MaskCase &c) { return out << c.name; }

const MaskCase kMasks[] = {
    {"UrlWithPassword", "postgresql://ann:pa55@db.example/archive", "postgresql://ann:****@db.example/archive"},
    {"ShortScheme", "postgres://ann:pa55@db.example:5433/archive", "postgres://ann:****@db.example:5433/archive"},
    {"PasswordHoldingAtAndColon", "postgresql://ann:p@s:s@host/db", "postgresql://ann:****@host/db"},
    {"UrlWithoutPassword", "postgresql://ann@host/db", "postgresql://ann@host/db"},
    {"SocketUrl", "postgresql://ann:pw@/db?host=/tmp/x", "postgresql://ann:****@/db?host=/tmp/x"},
    {"PasswordInQuery", "postgresql://host/db?user=ann&password=pw&sslmode=off",
     "postgresql://host/db?user=ann&password=****&sslmode=off"},
    {"KeywordString", "host=db user=ann password='a b' dbname=x", "host=db user=ann password=**** dbname=x"},
    {"UrlInsideAMessage", "archive postgresql://a:b@h/d: cannot connect", "archive postgresql://a:****@h/d: cannot connect"},
    {"SqliteFile", "/home/ann/.local/share/trelmlink/archive.sqlite",
     "/home/ann/.local/share/trelmlink/archive.sqlite"},
};

class PasswordMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PasswordMask, HidesEveryPassword) { EXPECT_EQ(maskPassword(GetParam().text), GetParam().masked); }

INSTANTIATE_TEST_SUITE_P(Locations, PasswordMask, ::testing::ValuesIn(kMasks), testsupport::CaseName());

struct DateCase {
    const char *name;
    const char *text;
    RangeEnd end;
    std::optional<std::int64_t> stamp;
};
std::ostream &operator<<(std::ostream &out, const DateCase &c) { return out << c.name; }

const DateCase kDates[] = {
    {"FirstSecond", "1970-01-01", RangeEnd::From, 0},
    {"DayAloneFrom", "2005-06-15", RangeEnd::From, 1118793600},
    {"DayAloneToItsLastSecond", "2005-06-15", RangeEnd::To, 1118793600 + 86399},
    {"WithSeconds", "2005-06-15 12:30:05", RangeEnd::From, 1118838605},
    {"WithT", "2005-06-15T12:30:05", RangeEnd::To, 1118838605},
    {"MinuteToItsLastSecond", "2005-06-15 12:30", RangeEnd::To, 1118838600 + 59},
    {"LeapDay2004", "2004-02-29", RangeEnd::From, 1078012800},
    {"LeapDay2000", "2000-02-29 00:00:00", RangeEnd::From, 951782400},
    {"MarchAfterLeapYear", "1973-03-01", RangeEnd::From, 99792000},
    {"LastYear", "2037-12-31 23:59:59", RangeEnd::From, 2145916799},
    {"NoLeapDayIn2005", "2005-02-29", RangeEnd::From, std::nullopt},
    {"MonthThirteen", "2005-13-01", RangeEnd::From, std::nullopt},
    {"BeforeTheSampler", "1969-12-31", RangeEnd::From, std::nullopt},
    {"HourTwentyFour", "2005-06-15 24:00", RangeEnd::From, std::nullopt},
    {"TrailingText", "2005-06-15x", RangeEnd::From, std::nullopt},
    {"HourWithoutMinute", "2005-06-15 12", RangeEnd::From, std::nullopt},
    {"SlashForm", "06/15/2005", RangeEnd::From, std::nullopt},
    {"Empty", "", RangeEnd::From, std::nullopt},
};

class CommandLineDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(CommandLineDate, GivesTheSamplerStamp) {
    const auto stamp = stampOfDate(GetParam().text, GetParam().end);
    EXPECT_EQ(stamp, GetParam().stamp);
    // The program's own calendar breaks the stamp down into the date given.
    if (stamp) {
        const trelm::BrokenDownTime time = trelm::BreakDownTime(static_cast<std::int32_t>(*stamp));
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", time.year + 1900, time.month + 1, time.day);
        EXPECT_EQ(std::string(GetParam().text).substr(0, 10), date);
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, CommandLineDate, ::testing::ValuesIn(kDates), testsupport::CaseName());

struct FigureCase {
    const char *name;
    long stored;
    int decimals;
};
std::ostream &operator<<(std::ostream &out, const FigureCase &c) { return out << c.name; }

const FigureCase kFigures[] = {
    {"Tenths", 123, 1},          {"NegativeTenths", -5, 1}, {"ZeroTenths", 0, 1},     {"Hundredths", 1666, 2},
    {"SmallHundredths", 5, 2},   {"Thousandths", 10001, 3}, {"WholePressure", 760, 0}, {"NegativeHundredths", -1234, 2},
    {"LargestShort", 32767, 2},  {"SmallestShort", -32768, 1},
};

class StoredFigure : public ::testing::TestWithParam<FigureCase> {};

// The archive keeps the number; written back it is the grid's text again.
TEST_P(StoredFigure, ComesBackInTheGridsTextForm) {
    const std::string grid = trelm::formatScaled(GetParam().stored, GetParam().decimals);
    EXPECT_EQ(figureText(figureNumber(grid), GetParam().decimals), grid);
}

INSTANTIATE_TEST_SUITE_P(Figures, StoredFigure, ::testing::ValuesIn(kFigures), testsupport::CaseName());

struct LocationCase {
    const char *name;
    const char *dataHome; // nullptr: unset
    const char *given;
    const char *environment;
    const char *chosen;
};
std::ostream &operator<<(std::ostream &out, const LocationCase &c) { return out << c.name; }

const LocationCase kLocations[] = {
    {"DataHome", "/data", "", nullptr, "/data/trelmlink/archive.sqlite"},
    {"HomeWhenDataHomeUnset", nullptr, "", nullptr, "/home/ann/.local/share/trelmlink/archive.sqlite"},
    {"HomeWhenDataHomeEmpty", "", "", nullptr, "/home/ann/.local/share/trelmlink/archive.sqlite"},
    {"EnvironmentOverDefault", "/data", "", "postgresql://h/db", "postgresql://h/db"},
    {"DbOptionOverEnvironment", "/data", "/tmp/a.sqlite", "postgresql://h/db", "/tmp/a.sqlite"},
};

class ArchiveLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ArchiveLocation, FollowsOptionEnvironmentThenDefault) {
    const LocationCase &c = GetParam();
    setenv("HOME", "/home/ann", 1);
    c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
    c.environment ? setenv(kArchiveEnvironment, c.environment, 1) : unsetenv(kArchiveEnvironment);
    EXPECT_EQ(chooseArchive(c.given), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Choices, ArchiveLocation, ::testing::ValuesIn(kLocations), testsupport::CaseName());

} // namespace
