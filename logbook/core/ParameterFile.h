#pragma once

#include "logbook/core/Notice.h"
#include "runtime/keyed/Layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kw {

namespace keyed {
class KeyedFile;
}

// The record of Para.dat: one parameter, its value as blank-padded Windows-1252 text.
struct ParameterRecord {
    std::int16_t NR;
    char INHALT[20];
};
static_assert(sizeof(ParameterRecord) == 22, "ParameterRecord must keep its 22-byte layout");

// Para.dat as a keyed file: the table and its unique key KEYNR.
keyed::Layout ParameterLayout();

// "Zugriff auf die Datei "Para.dat" verweigert - Fehlercode <error>", middle layout, "OK" alone.
Notice ParameterAccessNotice(int error);

// Para.dat for one read or save pass. A pass accesses the parameters in ascending order 1, 2, ...,
// each once; ParameterCounter checks the order.
class ParameterFile {
public:
    explicit ParameterFile(NoticePresenter& notices);
    ~ParameterFile();
    ParameterFile(const ParameterFile&) = delete;
    ParameterFile& operator=(const ParameterFile&) = delete;

    // Opens the file, creating it when it is missing, and sets ParameterCounter to 0. False when the
    // file cannot be used: the access notice has been shown.
    bool OpenParameterFile(const std::string& path);
    // As OpenParameterFile, without the notice: 0 or the error code.
    int Open(const std::string& path);
    void CloseParameterFile();
    // Opens an existing file for a read pass that creates and changes nothing, also on a read-only
    // folder: 0, or the error code (2 when missing). Shows no notice.
    int OpenForReading(const std::string& path);

    // Reads parameter `number` into a text of `size` characters (blank-padded, cut to the size), or
    // into a number (the text's value, blanks around it ignored). The default is taken when the
    // record is missing, or for a number target when the text is no whole number in range.
    void GetParameter(std::int16_t number, std::string_view fallback, char* target, std::size_t size);
    template <std::size_t N>
    void GetParameter(std::int16_t number, std::string_view fallback, std::array<char, N>& target) {
        GetParameter(number, fallback, target.data(), N);
    }
    void GetParameter(std::int16_t number, std::int16_t fallback, std::int16_t& target);

    // Stores parameter `number`: a text (Windows-1252) or a number in decimal digits, left-aligned
    // and blank-padded (or cut) to 20 characters.
    void PutParameter(std::int16_t number, std::string_view value);
    void PutParameter(std::int16_t number, std::int16_t value);

    // Several puts stored together.
    int BeginBatch();
    int CommitBatch();
    void RollbackBatch();

    std::int16_t ParameterCounter() const { return counter_; }
    // The first failure of the pass other than a missing record: 0 when everything was read or
    // written.
    int PassError() const { return passError_; }

private:
    void CheckNumbering(std::int16_t number, const char* line);
    // Fetches the record into buffer_: true when found; a failure other than "not there" is kept.
    bool Fetch(std::int16_t number);

    NoticePresenter& notices_;
    std::unique_ptr<keyed::KeyedFile> file_;
    ParameterRecord buffer_{};
    std::int16_t counter_ = 0;
    int passError_ = 0;
};

} // namespace kw
