#pragma once

#include <QString>

class QWidget;

// Modal message boxes. Texts break lines with CR alone, as the program's own
// texts are written; the box shows each CR as a line break.
class Prompter
{
public:
    enum class Icon { None, Critical, Question, Information };
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Box {
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        bool foreground = false;  // bring the box in front of other programs' windows
        QWidget *owner = nullptr;
    };

    virtual ~Prompter() = default;
    virtual Answer show(const Box &box) = 0;

    Answer critical(const QString &text, const QString &title, QWidget *owner = nullptr)
    {
        return show(Box{text, title, Icon::Critical, Buttons::Ok, false, owner});
    }
};

// The production boxes, QMessageBox.
class QtPrompter : public Prompter
{
public:
    Answer show(const Box &box) override;
};
