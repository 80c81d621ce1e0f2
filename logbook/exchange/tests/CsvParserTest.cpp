#include "logbook/exchange/CsvParser.h"

#include "logbook/exchange/CsvEncoding.h"
#include "logbook/exchange/CsvWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kw {
namespace {

using Fields = std::vector<std::string>;

struct ParseCase {
    const char* name;
    std::string_view text;
    std::vector<Fields> records;
    std::vector<int> lines;
    std::vector<int> textAfterQuote; // per record
    int unclosedQuoteLine;
};

class CsvParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CsvParse, SplitsRecordsAndFields) {
    const ParseCase& c = GetParam();
    const CsvDocument document = ParseCsv(c.text);
    std::vector<Fields> records;
    std::vector<int> lines;
    std::vector<int> textAfterQuote;
    for (const CsvRecord& record : document.records) {
        records.push_back(record.fields);
        lines.push_back(record.line);
        textAfterQuote.push_back(record.textAfterQuoteField);
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(textAfterQuote, c.textAfterQuote);
    EXPECT_EQ(document.unclosedQuoteLine, c.unclosedQuoteLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParse,
    testing::Values(
        ParseCase{"Lf", "a;b;c\nd;e;f\n", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2}, {-1, -1}, 0},
        ParseCase{"CrLfWithoutLastBreak", "a;b\r\nc;d", {{"a", "b"}, {"c", "d"}}, {1, 2}, {-1, -1}, 0},
        ParseCase{"LoneCr", "a\rb\r", {{"a"}, {"b"}}, {1, 2}, {-1, -1}, 0},
        ParseCase{
            "EmptyFieldsAndLines", ";;\n\nx\n", {{"", "", ""}, {""}, {"x"}}, {1, 2, 3}, {-1, -1, -1}, 0},
        ParseCase{"QuotedSeparatorAndQuotes",
                  "\"a;b\";\"er sagte \"\"ja\"\"\";\"\"\n",
                  {{"a;b", "er sagte \"ja\"", ""}},
                  {1},
                  {-1},
                  0},
        ParseCase{"QuotedLineBreaksCountLines",
                  "\"one\r\ntwo\nthree\";x\r\nnext\n",
                  {{"one\r\ntwo\nthree", "x"}, {"next"}},
                  {1, 4},
                  {-1, -1},
                  0},
        ParseCase{"QuoteInsideUnquotedFieldIsText", "12\" Felge;b\n", {{"12\" Felge", "b"}}, {1}, {-1}, 0},
        ParseCase{"TextAfterClosingQuote", "a;\"b\"c;d\n", {{"a", "b", "d"}}, {1}, {1}, 0},
        ParseCase{"UnclosedQuote", "a;b\n\"c;d\ne\n", {{"a", "b"}}, {1}, {-1}, 2},
        ParseCase{"Empty", "", {}, {}, {}, 0}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(CsvWriter, QuotesOnlyWhereNeededAndParsesBack) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Büro", "Büro"},
        {"", ""},
        {"Kunde; Besuch", "\"Kunde; Besuch\""},
        {"Firma \"Meier\"", "\"Firma \"\"Meier\"\"\""},
        {"zwei\r\nZeilen", "\"zwei\r\nZeilen\""},
    };
    Fields fields;
    for (const auto& [field, quoted] : cases) {
        EXPECT_EQ(QuoteCsvField(field), quoted);
        fields.push_back(field);
    }
    std::string line;
    AppendCsvLine(line, {fields[0], fields[1], fields[2], fields[3], fields[4]}, "\r\n");
    const CsvDocument back = ParseCsv(line);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].fields, fields);
}

TEST(CsvWriter, TextsThatLookLikeFormulasGetOneApostropheThatReadsBackAway) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"=SUMME(A1:A3)", "'=SUMME(A1:A3)"},
        {"+49 171 555", "'+49 171 555"},
        {"- privat -", "'- privat -"},
        {"@Kunde", "'@Kunde"},
        {"\tTab", "'\tTab"},
        {"\rZeile", "'\rZeile"},
        {"'=schon", "''=schon"},
        {"''-zwei", "'''-zwei"},
        {"'Zitat'", "'Zitat'"},
        {"'", "'"},
        {"''", "''"},
        {"Büro -", "Büro -"},
        {" =1", " =1"},
        {"", ""},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(SpreadsheetSafeText(text), field);
        EXPECT_EQ(TextOfSpreadsheetSafeField(field), text) << field;
    }
}

TEST(CsvEncoding, DetectsUtf8WithOrWithoutBomElseWindows1252) {
    struct Case {
        std::string bytes;
        std::string text;
        CsvEncoding encoding;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "B\xC3\xBCro",
         "Büro", CsvEncoding::Utf8},
        {"B\xC3\xBCro \xE2\x82\xAC", "Büro €", CsvEncoding::Utf8},
        {"Stra\xDF"
         "e \xC4\xD6\xDC \x80",
         "Straße ÄÖÜ €", CsvEncoding::Cp1252},
        // A byte order mark in front of bytes that are not UTF-8 does not make them UTF-8.
        {"\xEF\xBB\xBF"
         "M\xFChle",
         "Mühle", CsvEncoding::Cp1252},
        // A UTF-8 sequence cut short is not UTF-8.
        {"ab\xC3", "abÃ", CsvEncoding::Cp1252},
    };
    for (const Case& c : cases) {
        const DecodedCsv decoded = DecodeCsvBytes(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes;
    }
}

TEST(CsvEncoding, FindsTheFirstCharacterWindows1252CannotHold) {
    EXPECT_EQ(FirstCharacterNotInCp1252("Büro € ß"), "");
    EXPECT_EQ(FirstCharacterNotInCp1252("A → B ✓"), "→");
    EXPECT_EQ(FirstCharacterNotInCp1252("Ende \xFF"), "\xFF");
    EXPECT_EQ(Utf8Length("Büro €"), 6u);
}

} // namespace
} // namespace kw
