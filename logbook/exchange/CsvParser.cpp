#include "logbook/exchange/CsvParser.h"

#include <algorithm>

namespace kw {

bool CsvReader::AtLineEnd() const {
    return pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r';
}

void CsvReader::SkipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') {
        ++pos_;
    }
    if (pos_ < text_.size() && text_[pos_] == '\n') {
        ++pos_;
    }
    ++line_;
}

void CsvReader::CountLines(std::string_view stretch) {
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        if (stretch[i] == '\n' ||
            (stretch[i] == '\r' && (i + 1 == stretch.size() || stretch[i + 1] != '\n'))) {
            ++line_;
        }
    }
}

bool CsvReader::ReadQuoted(std::string& field) {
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

bool CsvReader::Next(CsvRecord& record) {
    if (pos_ >= text_.size() || unclosedQuoteLine_ != 0) {
        return false;
    }
    record.line = line_;
    record.textAfterQuoteField = -1;
    std::size_t count = 0;
    for (;;) {
        if (count == record.fields.size()) {
            record.fields.emplace_back();
        }
        std::string& field = record.fields[count];
        field.clear();
        if (pos_ < text_.size() && text_[pos_] == '"') {
            if (!ReadQuoted(field)) {
                unclosedQuoteLine_ = record.line;
                return false;
            }
            const std::size_t rest = pos_;
            while (!AtLineEnd() && text_[pos_] != separator_) {
                ++pos_;
            }
            if (pos_ != rest && record.textAfterQuoteField < 0) {
                record.textAfterQuoteField = static_cast<int>(count);
            }
        } else {
            const std::size_t start = pos_;
            while (!AtLineEnd() && text_[pos_] != separator_) {
                ++pos_;
            }
            field.assign(text_.substr(start, pos_ - start));
        }
        ++count;
        if (pos_ < text_.size() && text_[pos_] == separator_) {
            ++pos_;
            continue;
        }
        SkipLineEnd();
        record.fields.resize(count);
        return true;
    }
}

namespace {

// A plain loop: find_first_of asks a set of characters for each byte, several times slower.
std::size_t LineEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') {
        ++pos;
    }
    return pos;
}

} // namespace

bool LineLengthGuard::Take(std::string_view piece) {
    std::size_t pos = 0;
    while (pos < piece.size()) {
        const std::size_t end = LineEnd(piece, pos);
        if (end > pos) {
            afterCr_ = false;
            length_ += end - pos;
            if (length_ > bound_) {
                return false;
            }
        }
        if (end == piece.size()) {
            break;
        }
        // The LF of a CRLF split between two pieces ends no second line.
        if (piece[end] == '\r' || !afterCr_) {
            ++line_;
        }
        afterCr_ = piece[end] == '\r';
        length_ = 0;
        pos = end + 1;
    }
    return true;
}

CsvDocument ParseCsv(std::string_view text, char separator) {
    CsvDocument document;
    CsvReader reader(text, separator);
    CsvRecord record;
    while (reader.Next(record)) {
        document.records.push_back(record);
    }
    document.unclosedQuoteLine = reader.UnclosedQuoteLine();
    return document;
}

} // namespace kw
