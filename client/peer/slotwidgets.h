#pragma once

#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The frame and named controls that every send and receive slot is built of;
// names carry the slot's index, as Label74(2) or Command16(0).
namespace slotwidgets {

inline QString indexed(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A tab holding the slot's frame; returns the frame's grid.
inline QGridLayout *frame(QWidget *tab, QGroupBox **frame, const char *name, int index)
{
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(3, 3, 3, 3);
    *frame = new QGroupBox(tab);
    (*frame)->setObjectName(indexed(name, index));
    outer->addWidget(*frame);
    auto *grid = new QGridLayout(*frame);
    grid->setContentsMargins(4, 2, 4, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    return grid;
}

inline QLabel *label(QWidget *parent, const char *name, int index)
{
    auto *l = new QLabel(parent);
    l->setObjectName(indexed(name, index));
    return l;
}

// Disabled until the slot is in use.
inline QPushButton *button(QWidget *parent, const char *name, const char *caption, int index)
{
    auto *b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(indexed(name, index));
    b->setEnabled(false);
    return b;
}

} // namespace slotwidgets
