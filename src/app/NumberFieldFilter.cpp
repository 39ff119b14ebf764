#include "NumberFieldFilter.h"

#include "Library.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <memory>

namespace {

// Keys that move the caret or only take text away; the field handles them.
bool IsEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool IsDiscardedShortcut(const QKeyEvent& event)
{
    for (const auto sequence : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Copy,
                                QKeySequence::Undo, QKeySequence::Redo}) {
        if (event.matches(sequence))
            return true;
    }
    return false;
}

} // namespace

NumberFieldFilter::NumberFieldFilter(QLineEdit* field) : QObject(field), m_field(field)
{
    m_field->setAcceptDrops(false);
    m_field->installEventFilter(this);
}

void NumberFieldFilter::type(char16_t key)
{
    Library::TextFieldState state;
    state.text = m_field->text();
    state.caret = m_field->cursorPosition();
    if (m_field->hasSelectedText()) {
        state.selectionStart = m_field->selectionStart();
        state.selectionLength = int(m_field->selectedText().size());
    } else {
        state.selectionStart = state.caret;
    }
    state.maxLength = m_field->maxLength();

    const QString before = state.text;
    const int caretBefore = state.caret;
    Library::FilterKeyPress(state, key, true, false, QString(), Library::LocaleDecimalSeparator());

    // A rejected character leaves the field as it was, selection included.
    if (state.text != before)
        m_field->setText(state.text);
    if (state.text != before || state.caret != caretBefore)
        m_field->setCursorPosition(state.caret);
}

void NumberFieldFilter::typeText(const QString& text)
{
    for (const QChar c : text)
        type(c.unicode());
}

bool NumberFieldFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<const QKeyEvent&>(*event));
    case QEvent::InputMethod: {
        // Characters composed by an input method arrive here, not as keys.
        auto& input = static_cast<QInputMethodEvent&>(*event);
        typeText(input.commitString());
        return true;
    }
    case QEvent::ContextMenu:
        contextMenu(static_cast<const QContextMenuEvent&>(*event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // A middle click pastes the X11 selection; it goes through the filter.
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() != Qt::MiddleButton)
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            typeText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return true;
    }
    default:
        return false;
    }
}

bool NumberFieldFilter::keyPress(const QKeyEvent& event)
{
    if (IsDiscardedShortcut(event))
        return true;
    // Selecting changes no text; the field does it. Its control character
    // must not reach the filter, which would swallow the key.
    if (event.matches(QKeySequence::SelectAll))
        return false;
    if (event.key() == Qt::Key_Backspace) {
        type(8);
        return true;
    }
    if (IsEditingKey(event.key()) || event.text().isEmpty())
        return false;
    typeText(event.text());
    // Enter's character is discarded like any other control character; the
    // key itself goes on to the field, which ends the entry with it (and
    // never types it).
    return event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter;
}

void NumberFieldFilter::contextMenu(const QContextMenuEvent& event)
{
    std::unique_ptr<QMenu> menu(m_field->createStandardContextMenu());
    const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (!action->text().startsWith(pasteText))
            continue;
        action->disconnect(m_field);
        connect(action, &QAction::triggered, this,
                [this] { typeText(QGuiApplication::clipboard()->text()); });
    }
    menu->setObjectName(QStringLiteral("txtMatri2Menu"));
    menu->exec(event.globalPos());
}
