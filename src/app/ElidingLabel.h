#pragma once

#include <QLabel>

// A one-line label that keeps the size it was given: a text longer than the
// label ends in "…" on screen and the label's tooltip shows it whole. The
// label's text, and what a screen reader says, stay whole.
class ElidingLabel final : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect textRoom() const;
};
