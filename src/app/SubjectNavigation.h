#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

// The ways back and forward between the subjects of the search tab, as in
// a browser: the two small buttons beside "!", Alt+Left and Alt+Right (the
// desktop's Back and Forward keys), and the mouse's back and forward
// buttons anywhere in the window. It only asks; the window decides what a
// step shows and says which ways are open.
class SubjectNavigation final : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the window.
    SubjectNavigation(QWidget& window, QAbstractButton& back, QAbstractButton& forward);

    // A way that leads nowhere is shut: its button is disabled and its keys
    // and mouse button do nothing.
    void setOpen(bool back, bool forward);

signals:
    void backRequested();
    void forwardRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestBack();
    void requestForward();

    QWidget& m_window;
    QAbstractButton& m_back;
    QAbstractButton& m_forward;
};
