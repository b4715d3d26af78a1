/*
 * Records each box, then answers from the queued answers first, else with OK or Yes by button set.
 */
#include "fakes.h"

Prompter::Answer FakePrompter::show(const Box &box)
{
    shown.append(box);
    if (!answers.isEmpty())
        return answers.dequeue();
    switch (box.buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo: return Answer::Yes;
    }
    return Answer::Ok;
}
