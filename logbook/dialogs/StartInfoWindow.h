#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

namespace kw {

// The frameless picture with slogan and version that greets the user while the logbook window opens.
// It closes by itself after its lifetime, on a left or right click into it, or on Esc; it never
// blocks anything.
class StartInfoWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLifetime{5000};

    explicit StartInfoWindow(std::chrono::milliseconds lifetime = kLifetime);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTimer lifetime_;
};

// Shows the start info window centred on the screen. It deletes itself when it has closed; the
// pointer is for whoever wants to watch it.
StartInfoWindow* ShowStartInfo(std::chrono::milliseconds lifetime = StartInfoWindow::kLifetime);

} // namespace kw
