#pragma once

#include <QString>
#include <QStringList>

// Every modal message and input box of the program goes through this interface, so that the
// logic behind the windows can be driven by scripted answers in tests.
class ModalBoxes {
public:
    enum class Icon { None, Error, Warning };

    virtual ~ModalBoxes() = default;

    // A modal box with one OK button. An empty caption means the application title.
    virtual void message(Icon icon, const QString& text, const QString& caption = QString()) = 0;

    // A modal input box. Cancel returns the proposed text unchanged.
    virtual QString input(const QString& caption, const QString& prompt, const QString& proposal) = 0;

    // A modal question with the buttons "Да" and "Нет"; "Нет" is the default, and closing the
    // box answers it too. True for "Да". An empty caption means the application title.
    virtual bool question(const QString& text, const QString& caption = QString()) = 0;

    // A modal question with one button per choice (the first one leftmost); returns the index of
    // the button pressed. `defaultButton` is pressed by Enter, `escapeButton` by Escape or by
    // closing the box. Boxes that cannot ask answer with the default.
    virtual int choice(Icon icon, const QString& text, const QStringList& buttons, int defaultButton,
                       int escapeButton)
    {
        Q_UNUSED(icon);
        Q_UNUSED(text);
        Q_UNUSED(buttons);
        Q_UNUSED(escapeButton);
        return defaultButton;
    }

    void error(const QString& text) { message(Icon::Error, text); }
    void warning(const QString& text) { message(Icon::Warning, text); }
    void plain(const QString& text) { message(Icon::None, text); }
};
