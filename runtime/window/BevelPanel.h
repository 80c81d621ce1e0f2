#pragma once

#include <QWidget>

namespace kw {

// A panel drawn as an outer and an optional inner bevel in the shades of its background colour.
class BevelPanel final : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Sunken };

    explicit BevelPanel(QWidget* parent = nullptr);

    void SetOuter(Bevel bevel, int depth);
    void SetInner(Bevel bevel, int depth);

    Bevel OuterBevel() const { return outer_; }
    int OuterDepth() const { return outerDepth_; }
    Bevel InnerBevel() const { return inner_; }
    int InnerDepth() const { return innerDepth_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel outer_ = Bevel::Raised;
    int outerDepth_ = 1;
    Bevel inner_ = Bevel::None;
    int innerDepth_ = 0;
};

} // namespace kw
