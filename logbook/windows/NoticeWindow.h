#pragma once

#include "logbook/core/Notice.h"

#include <QString>

class QWidget;

namespace kw {

// The notice window: modal, up to four centred lines, "OK" or "OK" and "Abbruch". True for "OK".
bool ShowNotice(const QString& a, const QString& b, const QString& c, const QString& d, bool middle,
                bool question, QWidget* parent = nullptr);

// The notice window as the logic's NoticePresenter.
class NoticeWindowPresenter final : public NoticePresenter {
public:
    explicit NoticeWindowPresenter(QWidget* parent = nullptr) : parent_(parent) {}
    bool Show(const Notice& notice) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
};

} // namespace kw
