#include "logbook/core/CsvParser.h"

namespace kw {
namespace {

class Parser {
public:
    Parser(std::string_view text, char separator) : text_(text), separator_(separator) {}

    CsvDocument Run() {
        CsvDocument document;
        while (pos_ < text_.size()) {
            CsvRecord record;
            record.line = line_;
            if (!ReadRecord(record)) {
                document.unclosedQuoteLine = record.line;
                break;
            }
            document.records.push_back(std::move(record));
        }
        return document;
    }

private:
    bool AtLineEnd() const { return pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r'; }

    void SkipLineEnd() {
        if (pos_ < text_.size() && text_[pos_] == '\r') {
            ++pos_;
        }
        if (pos_ < text_.size() && text_[pos_] == '\n') {
            ++pos_;
        }
        ++line_;
    }

    // Counts the line breaks of a stretch inside a quoted field.
    void CountLines(std::string_view stretch) {
        for (std::size_t i = 0; i < stretch.size(); ++i) {
            if (stretch[i] == '\n' ||
                (stretch[i] == '\r' && (i + 1 == stretch.size() || stretch[i + 1] != '\n'))) {
                ++line_;
            }
        }
    }

    bool ReadRecord(CsvRecord& record) {
        for (;;) {
            std::string field;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                if (!ReadQuoted(field)) {
                    return false;
                }
                const std::size_t rest = pos_;
                while (!AtLineEnd() && text_[pos_] != separator_) {
                    ++pos_;
                }
                if (pos_ != rest && record.textAfterQuoteField < 0) {
                    record.textAfterQuoteField = static_cast<int>(record.fields.size());
                }
            } else {
                const std::size_t start = pos_;
                while (!AtLineEnd() && text_[pos_] != separator_) {
                    ++pos_;
                }
                field.assign(text_.substr(start, pos_ - start));
            }
            record.fields.push_back(std::move(field));
            if (pos_ < text_.size() && text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            SkipLineEnd();
            return true;
        }
    }

    bool ReadQuoted(std::string& field) {
        ++pos_;
        for (;;) {
            const std::size_t quote = text_.find('"', pos_);
            if (quote == std::string_view::npos) {
                return false;
            }
            const std::string_view stretch = text_.substr(pos_, quote - pos_);
            CountLines(stretch);
            field.append(stretch);
            pos_ = quote + 1;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                field += '"';
                ++pos_;
                continue;
            }
            return true;
        }
    }

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

CsvDocument ParseCsv(std::string_view text, char separator) {
    return Parser(text, separator).Run();
}

} // namespace kw
