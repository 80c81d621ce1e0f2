#pragma once

#include <string>

namespace kw {

// What the notice window is to show: four lines (UTF-8), or with `middle` only a and b on the
// middle lines; with `question` the buttons "OK" and "Abbruch", else "OK" alone.
struct Notice {
    std::string a, b, c, d;
    bool middle = false;
    bool question = false;
};

inline Notice MiddleNotice(std::string upper, std::string lower = {}, bool question = false) {
    return Notice{std::move(upper), std::move(lower), {}, {}, true, question};
}

// Logic that must ask or tell the user in the middle of its work goes through this; the windows
// layer answers with the notice window, tests with scripted answers.
class NoticePresenter {
public:
    virtual ~NoticePresenter() = default;
    // True when the user chose "OK".
    virtual bool Show(const Notice& notice) = 0;
};

} // namespace kw
