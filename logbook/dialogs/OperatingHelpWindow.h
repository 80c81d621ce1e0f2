#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace kw {

// The operating instructions, a white page scrolled in the window. The window tells its owner (the
// logbook window) with the posted user event HelpClosed when the user has closed it (Esc or close
// request). On the user event CloseHelp it closes without that message and, once gone, asks its
// owner to close again. It deletes itself when closed, so a QPointer to it is null exactly when no
// help window runs.
class OperatingHelpWindow final : public QWidget {
    Q_OBJECT
public:
    explicit OperatingHelpWindow(QWidget* owner);

    // The instructions laid out for a page of the given width in pixels: black text on white.
    static QImage RenderInstructions(int width, qreal devicePixelRatio = 1.0);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CloseForOwner();

    QPointer<QWidget> owner_;
    QScrollArea* page_;
    bool closingForOwner_ = false;
};

// Opens the help window centred on the screen and returns it; the caller keeps it as a QPointer.
OperatingHelpWindow* ShowOperatingHelp(QWidget* owner);

} // namespace kw
