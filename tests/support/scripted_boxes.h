#pragma once

#include "common/modal_boxes.h"
#include "qt_printers.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers input boxes and questions from a script and records every box shown, in order.
class ScriptedBoxes : public ModalBoxes {
public:
    struct Shown {
        enum Kind { Message, Input, Question, Choice } kind;
        Icon icon = Icon::None;
        QString caption;
        QString text;         // message text, or the prompt of an input box
        QString proposal;     // input boxes only
        QStringList buttons;  // choices only
    };

    // An answer for the next input box. cancel() answers as Cancel does: with the proposal.
    struct Answer {
        bool cancelled = false;
        QString text;
    };
    static Answer typed(const QString& text) { return {false, text}; }
    static Answer cancel() { return {true, {}}; }

    void script(std::initializer_list<Answer> answers) { answers_.append(QList<Answer>(answers)); }
    // Answers for the next questions: true for "Да". An unscripted question gets "Нет", its default.
    void scriptQuestions(std::initializer_list<bool> answers) { questionAnswers_.append(QList<bool>(answers)); }

    // The button indexes that the next choices press; an unscripted choice presses its default.
    void scriptChoices(std::initializer_list<int> pressed) { choices_.append(QList<int>(pressed)); }

    int choice(Icon icon, const QString& text, const QStringList& buttons, int defaultButton,
               int escapeButton) override
    {
        Q_UNUSED(escapeButton);
        shown.append({Shown::Choice, icon, {}, text, {}, buttons});
        return choices_.isEmpty() ? defaultButton : choices_.takeFirst();
    }

    void message(Icon icon, const QString& text, const QString& caption) override
    {
        shown.append({Shown::Message, icon, caption, text, {}, {}});
    }

    QString input(const QString& caption, const QString& prompt, const QString& proposal) override
    {
        shown.append({Shown::Input, Icon::None, caption, prompt, proposal, {}});
        if (answers_.isEmpty())
            return QString();  // an unscripted box is answered with an empty text
        const Answer a = answers_.takeFirst();
        return a.cancelled ? proposal : a.text;
    }

    bool question(const QString& text, const QString& caption) override
    {
        shown.append({Shown::Question, Icon::None, caption, text, {}, {}});
        return !questionAnswers_.isEmpty() && questionAnswers_.takeFirst();
    }

    // Texts of the questions asked, in order.
    QStringList questions() const
    {
        QStringList out;
        for (const Shown& s : shown)
            if (s.kind == Shown::Question)
                out << s.text;
        return out;
    }

    // Texts of the message boxes shown, in order (input boxes left out).
    QStringList messages() const
    {
        QStringList out;
        for (const Shown& s : shown)
            if (s.kind == Shown::Message)
                out << s.text;
        return out;
    }
    int unansweredInputs() const { return int(answers_.size()); }

    QList<Shown> shown;

private:
    QList<Answer> answers_;
    QList<bool> questionAnswers_;
    QList<int> choices_;
};
